#include "platform/LinkOpener.h"

#include "support/FakeShell.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using hyt::LinkOpener;
using hyt::test::FakeShell;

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
        EXPECT_TRUE(shell.started.isEmpty());
    }
}
