/*
 * Loads documents by address and posts JSON, within bounds on time, size, redirects and
 * concurrency. A request becomes a Job: a network job waits in the queue until pump() finds it a
 * slot, then runs as a reply whose signals end in answered() or in an early failure, and passes
 * through finishJob() to deliver(). Local files, refused addresses and held-back loads take no
 * slot and go straight to deliver(), which calls back from the event loop. A job's state, the
 * container that holds it and the slot counts have to change together, because cancelling and
 * releasing a slot rely on their agreement.
 */
#include "platform/NetworkFetcher.h"

#include "platform/FetchCourtesy.h"
#include "platform/ProxySetting.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslError>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace hyt {

namespace {

// The program and its version, for servers' logs and their rate limits.
const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0 (compatible; hongyuetai/" HYT_VERSION_SHORT ")");

using Kind = FetchFailure::Kind;
using Bound = FetchFailure::Bound;

// The status is copied out of `why`, so a result and its failure agree on it.
FetchResult failure(const FetchFailure &why, const QString &error)
{
    FetchResult result;
    result.ok = false;
    result.error = error;
    result.failure = why;
    result.httpStatus = why.httpStatus;
    return result;
}

FetchResult tooLarge(Bound bound, const QString &error)
{
    return failure({.kind = Kind::TooLarge, .bound = bound}, error);
}

FetchResult timedOut(const QNetworkReply *reply)
{
    return failure({.kind = Kind::TimedOut, .bound = Bound::Time}, QStringLiteral("timed out: ") + reply->url().toString());
}

// The charset parameter of a Content-Type value, lower case, without quotes.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type, so the search starts at 1: `text/html; Charset="GB2312"` gives
    // `gb2312`. The first charset parameter wins, even when its value is empty.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0)
            continue;
        if (param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        // A matching pair of quotes comes off together; a stray one, as in `"utf-8`, is removed
        // wherever it stands.
        if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\''))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2).trimmed();
        else
            value.replace('"', QByteArray()).replace('\'', QByteArray());
        return value.toLower();
    }
    return QByteArray();
}

// The key under which loads to one server are counted. Filling in the default port makes an https
// URL without a port and one that names 443 share a key, while http on port 80 counts apart.
QString hostKeyOf(const QUrl &url)
{
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

// What an address asks for.
struct Target {
    // Tells which of the fields below is filled. It starts as Unsupported, so an early return that
    // sets only `error` is a refusal.
    enum Kind { Network, Local, Unsupported } kind = Unsupported;
    QUrl url;          // Network
    QString path;      // Local
    QString error;     // Unsupported
};

Target classify(const QString &address)
{
    Target target;
    const QString text = address.trimmed();
    if (text.isEmpty()) {
        target.error = QStringLiteral("empty address");
        return target;
    }
    // Local paths first: absolute (/x, \\server\share), Windows drive (C:\x, C:/x), relative.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    // The drive test has to come before the scheme test: `C:/x` also fits the scheme pattern, as a
    // scheme named `c`, and would be refused as unsupported.
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("\\\\"))
        || drive.match(text).hasMatch()) {
        target.kind = Target::Local;
        target.path = text;
        return target;
    }
    const QRegularExpressionMatch match = scheme.match(text);
    // `host/feed` has no scheme and is taken as a file path, whereas `host:80/feed` reads as a
    // scheme named `host` and is refused further down.
    if (!match.hasMatch()) {
        target.kind = Target::Local;   // a relative path
        target.path = text;
        return target;
    }
    const QString name = match.captured(1).toLower();
    if (name == QLatin1String("file")) {
        const QUrl url(text);
        const QString path = url.isValid() && url.isLocalFile() ? url.toLocalFile() : QString();
        if (path.isEmpty()) {
            target.error = QStringLiteral("invalid file URL: ") + text;
            return target;
        }
        target.kind = Target::Local;
        target.path = path;
        return target;
    }
    if (name == QLatin1String("http") || name == QLatin1String("https")) {
        const QUrl url(text, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty()) {
            target.error = QStringLiteral("invalid URL: ") + text;
            return target;
        }
        target.kind = Target::Network;
        target.url = url;
        return target;
    }
    target.error = QStringLiteral("unsupported address scheme: ") + name;
    return target;
}

// Called from the posted delivery and not from fetch(), so a relative path resolves against the
// working directory of that moment.
FetchResult readLocalFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failure({.kind = Kind::NoFile}, QStringLiteral("no such file: ") + path);
    if (info.isDir())
        return failure({.kind = Kind::Unreadable}, QStringLiteral("a directory, not a file: ") + path);
    const QString overLimit = QStringLiteral("file larger than the size limit: ") + path;
    if (info.size() > maxBytes)
        return tooLarge(Bound::FileLength, overLimit);
    QFile file(path);
    const auto unreadable = [&] {
        return failure({.kind = Kind::Unreadable, .fileError = file.error()},
                       QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    // Read one byte past the limit: a file that grew, or a device, still fails.
    QByteArray body = file.read(maxBytes + 1);
    // With a limit of 100 the read asks for 101 bytes: getting 100 back passes, getting 101 fails.
    if (body.size() > maxBytes)
        return tooLarge(Bound::FileLength, overLimit);
    // read() returns an empty array for an error and for an empty file alike; only error() tells
    // them apart.
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    FetchResult result;
    result.ok = true;
    result.body = std::move(body);
    return result;
}

} // namespace

// One load or post, from the request to its callback. The queue's container that matches `state`
// keeps it alive, and so do the handlers of its reply; tickets only watch it. cancelJob() chooses
// the container to clean by `state`, so the two must never disagree between steps.
class NetworkFetcher::Job {
public:
    enum class State {
        Waiting,      // in the queue for a slot
        Running,      // a reply in flight, holding a slot
        Delivering,   // its callback is posted to the event loop
        Done,         // its callback has been called
        Cancelled,
    };

    // Also cleared once the callback is due or the job is cancelled, which turns a later cancel()
    // on the ticket into nothing.
    NetworkFetcher *owner = nullptr;   // null once the fetcher is gone
    Done done;
    State state = State::Waiting;
    Target target;
    // Set by queue(); a job that skips the queue leaves it empty and is not counted for any host.
    QString hostKey;
    bool forPass = false;
    // A post's body, sent as JSON; empty for a load.
    std::optional<QByteArray> postBody;
    // Set while a request is in flight. Handlers compare it with the reply they were made for and
    // do nothing once it has been cleared, so whoever ends the job clears it first.
    QNetworkReply *reply = nullptr;
    // The first reason Qt gave for refusing the server's certificate.
    QSslError::SslError certificateError = QSslError::NoError;
    // What readyRead has gathered so far, kept within maxBytes; it moves into the result only on
    // success.
    QByteArray body;
    // Parked between deliver() and the posted call. For a local file it is a blank that the read
    // replaces.
    FetchResult result;
};

// Holds the job weakly, so a ticket kept for long does not keep a finished job and its data in
// memory.
class NetworkFetcher::Ticket final : public FetchTicket {
public:
    explicit Ticket(std::weak_ptr<Job> job) : m_job(std::move(job)) {}

    void cancel() override
    {
        // Only locals after this: cancelling drops the callback, which may own this ticket.
        const std::shared_ptr<Job> job = m_job.lock();
        if (!job || !job->owner)
            return;
        job->owner->cancelJob(job);
    }

private:
    std::weak_ptr<Job> m_job;
};

// The scheduling state. `perHost` counts the jobs in `running` by host key, and `total` is the sum
// of slotsFor() over those hosts: 3 loads on an HTTP/1 host and 8 on an HTTP/2 host make a total
// of 4. Change a count only together with `total`, or the global bound drifts.
struct NetworkFetcher::Queue {
    std::deque<std::shared_ptr<Job>> waiting;
    std::set<std::shared_ptr<Job>> running;
    std::set<std::shared_ptr<Job>> delivering;
    std::map<QString, int> perHost;   // loads running, by host and port
    // Entries stay for the fetcher's life. noteProtocol() adds them, because `total` has to be
    // recounted in the same step.
    std::set<QString> http2;          // hosts that answered over HTTP/2
    int total = 0;                    // slots of the global bound taken
    // Set while pump() is at work; a nested call then only sets `pumpAgain`, and the outer loop
    // scans once more instead of recursing.
    bool pumping = false;
    bool pumpAgain = false;

    int takenFor(const QString &hostKey) const
    {
        const auto it = perHost.find(hostKey);
        return it == perHost.end() ? 0 : it->second;
    }
};

NetworkFetcher::NetworkFetcher(QObject *parent) : NetworkFetcher(Limits{}, parent) {}

NetworkFetcher::NetworkFetcher(Limits limits, QObject *parent) : NetworkFetcher(limits, QByteArrayLiteral("*/*"), parent) {}

NetworkFetcher::NetworkFetcher(Limits limits, QByteArray accept, QObject *parent)
    : QObject(parent), m_limits(limits), m_accept(std::move(accept)), m_manager(new QNetworkAccessManager(this)),
      m_queue(std::make_unique<Queue>()), m_courtesy(std::make_unique<FetchCourtesy>())
{
    // The manager takes ownership of the factory, so nothing here deletes it.
    m_manager->setProxyFactory(new ProxySetting::Factory);
    // A bound below one would never start anything.
    m_limits.perHost = std::max(1, m_limits.perHost);
    m_limits.perHttp2Host = std::max(1, m_limits.perHttp2Host);
    m_limits.inAll = std::max(1, m_limits.inAll);
    m_limits.maxRedirects = std::max(0, m_limits.maxRedirects);
    // A limit of zero still lets empty documents through, since the size checks fail only on more
    // than maxBytes.
    m_limits.maxBytes = std::max<qint64>(0, m_limits.maxBytes);
}

NetworkFetcher::~NetworkFetcher()
{
    // The copies keep the jobs, and with them their callbacks, alive while the containers are
    // emptied, so no foreign destructor runs halfway through.
    std::vector<std::shared_ptr<Job>> jobs(m_queue->waiting.begin(), m_queue->waiting.end());
    jobs.insert(jobs.end(), m_queue->running.begin(), m_queue->running.end());
    jobs.insert(jobs.end(), m_queue->delivering.begin(), m_queue->delivering.end());
    m_queue->waiting.clear();
    m_queue->running.clear();
    m_queue->delivering.clear();
    m_queue->perHost.clear();
    m_queue->total = 0;

    for (const auto &job : jobs) {
        job->owner = nullptr;
        job->state = Job::State::Cancelled;
        if (QNetworkReply *reply = std::exchange(job->reply, nullptr)) {
            // abort() emits finished(), which would lead back into answered() on a fetcher being
            // torn down; disconnecting first prevents that.
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            delete reply;
        }
    }
    // Callbacks (and whatever they hold) go last, once no job refers back to us.
    for (const auto &job : jobs)
        job->done = nullptr;
}

std::shared_ptr<FetchTicket> NetworkFetcher::fetch(const QString &address, Done done)
{
    return start(address, std::move(done), false);
}

std::shared_ptr<FetchTicket> NetworkFetcher::fetchForPass(const QString &address, Done done)
{
    return start(address, std::move(done), true);
}

void NetworkFetcher::forgetDocument(const QString &address)
{
    // Classifying first gives the same URL text that the request and answered() use as their key.
    // Local files have no validators to forget.
    const Target target = classify(address);
    if (target.kind == Target::Network)
        m_courtesy->forgetValidators(target.url.toString());
}

std::shared_ptr<FetchTicket> NetworkFetcher::start(const QString &address, Done done, bool forPass)
{
    auto job = std::make_shared<Job>();
    job->owner = this;
    job->done = std::move(done);
    job->target = classify(address);
    job->forPass = forPass;
    auto ticket = std::make_shared<Ticket>(job);

    switch (job->target.kind) {
    case Target::Unsupported:
        deliver(job, failure({.kind = Kind::BadAddress}, job->target.error));
        break;
    case Target::Local:
        deliver(job, FetchResult());   // read when delivered, on the event loop
        break;
    case Target::Network:
        if (forPass && m_courtesy->heldBack(job->target.url.toString(), m_now())) {
            // Nothing is sent and no slot is taken, but the failure still arrives from the event
            // loop like any other.
            deliver(job, failure({.kind = Kind::HeldBack}, QStringLiteral("held back by Retry-After: ") + address));
            break;
        }
        // queue() makes a ticket of its own for the same job. The one made above can be dropped,
        // since destroying a ticket does not cancel.
        return queue(job);
    }
    return ticket;
}

// Checks the address itself, because classify() would also accept files. From queue() on, a post
// shares the loads' slots, limits and failure paths. `forPass` stays false, so it carries no
// validators and a 304 counts as a failure.
std::shared_ptr<FetchTicket> NetworkFetcher::post(const QUrl &address, const QByteArray &json, JsonPoster::Done done)
{
    auto job = std::make_shared<Job>();
    job->owner = this;
    job->done = std::move(done);
    job->postBody = json;
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The target's kind stays Unsupported here, so the posted delivery hands over this failure
        // and does not try to read a file.
        job->target.error = QStringLiteral("not a web address: ") + address.toString();
        auto ticket = std::make_shared<Ticket>(job);
        deliver(job, failure({.kind = Kind::BadAddress}, job->target.error));
        return ticket;
    }
    job->target.kind = Target::Network;
    job->target.url = address;
    return queue(job);
}

std::shared_ptr<FetchTicket> NetworkFetcher::queue(const std::shared_ptr<Job> &job)
{
    auto ticket = std::make_shared<Ticket>(job);
    job->hostKey = hostKeyOf(job->target.url);
    m_queue->waiting.push_back(job);
    // Every job that could start has started, so only this one might: a long
    // queue behind full slots is not scanned again for every new load.
    if (canStart(job->hostKey))
        pump();
    return ticket;
}

// Starts waiting jobs until none of them has a free slot. It must run after every change that may
// free one, since queue() looks only at the host of the new job and relies on the older ones
// having had their chance.
void NetworkFetcher::pump()
{
    Queue &q = *m_queue;
    if (q.pumping) {
        q.pumpAgain = true;
        return;
    }
    q.pumping = true;
    do {
        q.pumpAgain = false;
        // Past the global bound only a host on HTTP/2 with loads running may take more.
        while (q.total < m_limits.inAll || !q.http2.empty()) {
            // FIFO, but a job whose host has a free slot never waits behind a saturated host.
            const auto it = std::find_if(q.waiting.begin(), q.waiting.end(),
                                         [&](const std::shared_ptr<Job> &job) { return canStart(job->hostKey); });
            if (it == q.waiting.end())
                break;
            // A copy, not a reference: the erase drops the queue's own hold on the job before it
            // is entered in `running`.
            const std::shared_ptr<Job> job = *it;
            q.waiting.erase(it);
            startNetworkJob(job);
        }
    } while (q.pumpAgain);
    q.pumping = false;
}

// A host on HTTP/2 takes one slot of the global bound for all its loads.
int NetworkFetcher::slotsFor(const QString &hostKey, int running) const
{
    // For a host on HTTP/2, 0, 1 and 5 running loads take 0, 1 and 1 slots; for another host they
    // take 0, 1 and 5.
    return m_queue->http2.count(hostKey) ? std::min(running, 1) : running;
}

bool NetworkFetcher::canStart(const QString &hostKey) const
{
    const Queue &q = *m_queue;
    const int running = q.takenFor(hostKey);
    const int bound = q.http2.count(hostKey) ? m_limits.perHttp2Host : m_limits.perHost;
    // The host's share is taken out of the total and put back with one load more. With inAll and
    // total both 16 and 3 loads running, an HTTP/2 host gives 16 - 1 + 1 = 16 and may start, while
    // another host gives 16 - 3 + 4 = 17 and waits.
    return running < bound && q.total - slotsFor(hostKey, running) + slotsFor(hostKey, running + 1) <= m_limits.inAll;
}

void NetworkFetcher::noteProtocol(const QString &hostKey, const QNetworkReply &reply)
{
    Queue &q = *m_queue;
    // The TLS handshake's ALPN tells before the first answer does: a pass's first
    // loads to a host then share its one connection at once, not six at a time.
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool()
        || reply.sslConfiguration().nextNegotiatedProtocol() == QSslConfiguration::ALPNProtocolHTTP2;
    if (q.http2.count(hostKey) || !http2)
        return;
    const int running = q.takenFor(hostKey);
    // slotsFor() changes its answer once the host is in `http2`, so the share is subtracted under
    // the old counting and added under the new. With 4 loads running, a total of 10 goes to 6 and
    // then to 7.
    q.total -= slotsFor(hostKey, running);
    q.http2.insert(hostKey);
    q.total += slotsFor(hostKey, running);
    // The recount may have freed slots, and this host now has the HTTP/2 bound, so waiting jobs
    // may be able to start.
    pump();
}

void NetworkFetcher::setTlsConfiguration(const QSslConfiguration &configuration)
{
    // Read when a job starts: jobs still waiting pick up the new configuration, requests in flight
    // keep the one they were sent with.
    m_tls = std::make_unique<QSslConfiguration>(configuration);
}

// Expects a job already taken out of `waiting` whose host passed canStart(); the bounds are not
// checked again here.
void NetworkFetcher::startNetworkJob(const std::shared_ptr<Job> &job)
{
    job->state = Job::State::Running;
    m_queue->running.insert(job);
    // A new host starts from 0, and the postfix increment gives the count before this job. The
    // next line adds only the difference: 1 for the first load of a host, 0 for a second one on
    // HTTP/2.
    const int running = m_queue->perHost[job->hostKey]++;
    m_queue->total += slotsFor(job->hostKey, running + 1) - slotsFor(job->hostKey, running);

    QNetworkRequest request(job->target.url);
    // Qt takes the time as an int and reads 0 as no timeout at all, hence the range from 1 to
    // INT_MAX.
    request.setTransferTimeout(int(std::clamp<qint64>(m_limits.timeout.count(), 1, INT_MAX)));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_limits.maxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setRawHeader("Accept", job->postBody ? QByteArrayLiteral("application/json") : m_accept);
    if (m_tls)
        request.setSslConfiguration(*m_tls);
    if (job->forPass)
        m_courtesy->addValidators(job->target.url.toString(), request);
    // Accept-Encoding is left to QNetworkAccessManager, which then decompresses gzip itself.

    QNetworkReply *reply = nullptr;
    if (job->postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_manager->post(request, *job->postBody);
    } else {
        reply = m_manager->get(request);
    }
    job->reply = reply;

    // Ends a running job before its reply has finished. The reply is cleared and disconnected
    // before abort(), so the finished() this emits cannot report a timeout in place of the real
    // reason. It is deleted later, because this runs inside the reply's own signals.
    const auto failNow = [this, job](const FetchResult &failed) {
        if (QNetworkReply *r = std::exchange(job->reply, nullptr)) {
            disconnect(r, nullptr, this, nullptr);
            r->abort();
            r->deleteLater();
        }
        finishJob(job, failed);
    };

    // The transfer timeout only notices silence; a feed that trickles is cut off here.
    QTimer::singleShot(m_limits.timeout, reply, [job, reply, failNow] {
        // The timer goes with the reply; the test covers a reply already let go but not yet
        // deleted. The time runs from the start of the request, so waiting in the queue does not
        // count.
        if (job->reply == reply)
            failNow(timedOut(reply));
    });

    // Only the handshake with the job's own host: one after a redirect is another host's.
    connect(reply, &QNetworkReply::encrypted, this, [this, job, reply] {
        if (job->reply == reply && reply->url() == job->target.url)
            noteProtocol(job->hostKey, *reply);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, job, reply, failNow] {
        if (job->reply != reply)
            return;
        noteProtocol(job->hostKey, *reply);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return;   // a redirect being followed
        if (status >= 400)
            return;   // fails when finished; its error page is never kept
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // A missing or unreadable length leaves `known` false, and the count in readyRead is then
        // what bounds the body.
        if (known && length > m_limits.maxBytes)
            failNow(tooLarge(Bound::AnnouncedLength,
                             QStringLiteral("announced length over the size limit: ") + QString::number(length)));
    });

    connect(reply, &QNetworkReply::readyRead, this, [this, job, reply, failNow] {
        if (job->reply != reply)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300) {
            // Discarding the bytes as they arrive keeps a long error page from piling up in the
            // reply.
            reply->skip(reply->bytesAvailable());   // a redirect's or an error page's body is no document
            return;
        }
        // Tested before the bytes are taken over: with a limit of 1000 and 900 held, 100 more pass
        // and 200 more fail.
        if (job->body.size() + reply->bytesAvailable() > m_limits.maxBytes) {
            failNow(tooLarge(Bound::Body, QStringLiteral("body over the size limit")));
            return;
        }
        job->body += reply->readAll();
    });

#if QT_CONFIG(ssl)
    // The errors are only noted, not ignored, so Qt goes on to fail the handshake and answered()
    // finds the reason here. The first one noted stays.
    connect(reply, &QNetworkReply::sslErrors, this, [job, reply](const QList<QSslError> &errors) {
        if (job->reply == reply && !errors.isEmpty() && job->certificateError == QSslError::NoError)
            job->certificateError = errors.first().error();
    });
#endif
    connect(reply, &QNetworkReply::finished, this, [this, job, reply] { answered(job, reply); });
}

// Turns a finished reply into a result. The order of the tests decides the kind of failure, from
// the most specific to the general one; only what passes them all is delivered as a document.
void NetworkFetcher::answered(const std::shared_ptr<Job> &job, QNetworkReply *reply)
{
    if (job->reply != reply)
        return;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The address asked for, not the one reached after redirects: the next load of it looks up
    // validators and holds under this key.
    const QString key = job->target.url.toString();
    const auto finish = [&](const FetchResult &result) {
        job->reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
        finishJob(job, result);
    };
    // What the server or Qt said.
    const auto fail = [&](Kind kind, const QString &text) {
        finish(failure({.kind = kind, .httpStatus = status, .networkError = error}, text));
    };
    if (error == QNetworkReply::OperationCanceledError) {
        // We never abort a reply we still listen to: this is the transfer timeout.
        finish(timedOut(reply));
        return;
    }
    // Qt reports these statuses as network errors too, so this test comes before the general one;
    // otherwise a 404 would count as Unreachable.
    if (status >= 400) {
        if (status == 429 || status == 503)
            m_courtesy->noteRetryAfter(key, *reply, m_now());
        fail(Kind::HttpStatus, error != QNetworkReply::NoError ? reply->errorString()
                                                                : QStringLiteral("HTTP status ") + QString::number(status));
        return;
    }
    // A handshake that failed with no certificate reason noted falls through to Unreachable.
    if (error == QNetworkReply::SslHandshakeFailedError && job->certificateError != QSslError::NoError) {
        finish(failure({.kind = Kind::BadCertificate, .networkError = error, .certificateError = job->certificateError},
                       reply->errorString()));
        return;
    }
    if (error != QNetworkReply::NoError) {
        fail(Kind::Unreachable, reply->errorString());
        return;
    }
    // The stored validators stay as they are, since the document they describe is still current. A
    // 304 to a plain load or a post is caught by the next test and fails.
    if (status == 304 && job->forPass) {
        FetchResult unchanged;
        unchanged.ok = true;
        unchanged.notModified = true;
        unchanged.httpStatus = status;
        finish(unchanged);
        return;
    }
    if (status >= 300) {
        fail(Kind::HttpStatus, QStringLiteral("HTTP status ") + QString::number(status));
        return;
    }
    // Bytes can still be unread when finished() comes, so the limit is tested once more before
    // they are added.
    if (job->body.size() + reply->bytesAvailable() > m_limits.maxBytes) {
        finish(tooLarge(Bound::Body, QStringLiteral("body over the size limit")));
        return;
    }
    job->body += reply->readAll();
    // Comes after the size test on purpose: validators of a rejected document would let the next
    // pass be answered 304 for something that was never delivered.
    if (job->forPass)
        m_courtesy->rememberValidators(key, *reply);

    FetchResult result;
    result.ok = true;
    result.body = std::exchange(job->body, QByteArray());
    result.httpCharset = charsetOf(reply->rawHeader("Content-Type"));
    result.httpStatus = status;
    result.url = reply->url();
    finish(result);
}

void NetworkFetcher::releaseSlot(const std::shared_ptr<Job> &job)
{
    Queue &q = *m_queue;
    // Leaving `running` is what counts as the release, so a second call for the same job changes
    // nothing.
    if (q.running.erase(job) == 0)
        return;
    const auto it = q.perHost.find(job->hostKey);
    if (it == q.perHost.end())
        return;
    const int running = it->second--;
    // Mirrors the count in startNetworkJob(): on HTTP/2, going from 3 loads to 2 gives back 1 - 1
    // = 0 slots, and going from 1 to 0 gives back 1.
    q.total -= slotsFor(job->hostKey, running) - slotsFor(job->hostKey, running - 1);
    if (it->second <= 0)
        q.perHost.erase(it);
}

void NetworkFetcher::finishJob(const std::shared_ptr<Job> &job, const FetchResult &result)
{
    // A job that was cancelled or has already failed must not be delivered or give back its slot
    // twice.
    if (job->state != Job::State::Running)
        return;
    releaseSlot(job);
    job->body.clear();
    // Moves the job on to `delivering` before pump() starts others, so it is never without a
    // container when the next requests go out.
    deliver(job, result);
    pump();
}

void NetworkFetcher::deliver(const std::shared_ptr<Job> &job, const FetchResult &result)
{
    job->state = Job::State::Delivering;
    job->result = result;
    m_queue->delivering.insert(job);
    // Always from the event loop: never inside fetch(), and never inside our own
    // bookkeeping, so a callback may fetch again, cancel, or drop tickets.
    QMetaObject::invokeMethod(
        this,
        [this, weak = std::weak_ptr<Job>(job)] {
            // Only `delivering` keeps the job for this call. Once cancelJob() has removed it, the
            // lock or the state test fails and the callback stays silent.
            const std::shared_ptr<Job> job = weak.lock();
            if (!job || job->state != Job::State::Delivering)
                return;
            m_queue->delivering.erase(job);
            FetchResult result = std::exchange(job->result, FetchResult());
            if (job->target.kind == Target::Local)
                result = readLocalFile(job->target.path, m_limits.maxBytes);
            // State and owner are settled before the callback runs, so a cancel() from inside it
            // finds nothing to do.
            job->state = Job::State::Done;
            job->owner = nullptr;
            Done done = std::exchange(job->done, Done());
            if (done)
                done(result);   // may destroy this fetcher: touch nothing of it afterwards
        },
        Qt::QueuedConnection);
}

void NetworkFetcher::cancelJob(const std::shared_ptr<Job> &job)
{
    Queue &q = *m_queue;
    switch (job->state) {
    case Job::State::Waiting: {
        const auto it = std::find(q.waiting.begin(), q.waiting.end(), job);
        if (it != q.waiting.end())
            q.waiting.erase(it);
        break;
    }
    case Job::State::Running:
        if (QNetworkReply *reply = std::exchange(job->reply, nullptr)) {
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        releaseSlot(job);
        break;
    case Job::State::Delivering:
        q.delivering.erase(job);
        break;
    case Job::State::Done:
    case Job::State::Cancelled:
        return;
    }
    // Read before the state is overwritten; only a job that was running gives back a slot for
    // others.
    const bool freedSlot = job->state == Job::State::Running;
    job->state = Job::State::Cancelled;
    job->owner = nullptr;
    job->body.clear();
    job->result = FetchResult();
    // Kept in a local because destroying the callback may run foreign destructors, which could
    // drop tickets or call back into the fetcher.
    Done dropped = std::exchange(job->done, Done());
    if (freedSlot)
        pump();
    // `dropped` is destroyed here, after our bookkeeping is consistent.
}

} // namespace hyt
