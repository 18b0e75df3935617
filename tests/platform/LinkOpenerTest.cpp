/*
 * Checks which links are handed to the system shell and in what form. Each row gets a new fake
 * shell, which records what it was asked to open, so an expected refusal shows as an empty record
 * and not just as a false result.
 */
#include "platform/LinkOpener.h"

#include "support/FakeShell.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using hyt::LinkOpener;
using hyt::test::FakeShell;

// The scheme is matched without regard to case and surrounding blanks are ignored, but a web link
// needs a host and a mail link an address.
TEST(LinkOpener, HandsOverWebAndMailLinksOnly)
{
    const struct {
        const char *link;
        bool opened;
    } cases[] = {
        {"http://news.example/a?b=1&c='x'", true},
        {"HTTPS://news.example/%E4%B8%AD", true},
        {"https://news.example/中文路径.html", true},
        {"  https://news.example/padded  ", true},
        {"mailto:editor@news.example", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"/usr/bin/xterm", false},
        {"calc.exe", false},
        {"ftp://files.example/feed.xml", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"http:///no-host", false},
        {"mailto:", false},
    };
    for (const auto &c : cases) {
        FakeShell shell;
        LinkOpener opener(shell);
        EXPECT_EQ(opener.OpenLink(QString::fromUtf8(c.link)), c.opened) << c.link;
        EXPECT_EQ(shell.opened.size(), c.opened ? 1 : 0) << c.link;
        // No row, accepted or refused, may start a program.
        EXPECT_TRUE(shell.started.isEmpty());
    }
}

// The mail program is handed an address and what the message says, never a file to attach.
TEST(LinkOpener, MailLinksKeepOnlyTheMessageFields)
{
    // Field names are compared decoded and without regard to case, so %61ttach is dropped as
    // attach, while BCC passes with its spelling kept. Values keep their percent-encoding: a%26b
    // must not turn into a separator. Empty pieces between two ampersands vanish, and when no
    // field is left the question mark goes too.
    const struct {
        const char *link;
        const char *handedOver;
    } cases[] = {
        {"mailto:a@news.example?attach=/etc/passwd", "mailto:a@news.example"},
        {"mailto:a@news.example?subject=%E4%BD%A0%E5%A5%BD&Attachment=~/.ssh/id_rsa&body=a%26b%3Dc",
         "mailto:a@news.example?subject=%E4%BD%A0%E5%A5%BD&body=a%26b%3Dc"},
        {"mailto:a@news.example?%61ttach=/etc/shadow&cc=b@news.example", "mailto:a@news.example?cc=b@news.example"},
        {"mailto:a@news.example?BCC=c@news.example&to=d@news.example&x-unknown=1&SUBJECT=hi",
         "mailto:a@news.example?BCC=c@news.example&SUBJECT=hi"},
        {"mailto:a@news.example?subject=a+b&&body", "mailto:a@news.example?subject=a+b&body"},
        {"mailto:a@news.example?attach", "mailto:a@news.example"},
        {"mailto:a@news.example?subject=hi", "mailto:a@news.example?subject=hi"},
        {"mailto:a@news.example", "mailto:a@news.example"},
    };
    for (const auto &c : cases) {
        FakeShell shell;
        LinkOpener opener(shell);
        EXPECT_TRUE(opener.OpenLink(QString::fromUtf8(c.link))) << c.link;
        ASSERT_EQ(shell.opened.size(), 1) << c.link;
        EXPECT_EQ(shell.opened.first().toString(QUrl::FullyEncoded), QString::fromUtf8(c.handedOver)) << c.link;
    }
}
