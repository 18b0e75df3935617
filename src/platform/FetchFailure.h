#pragma once

#include <QFileDevice>
#include <QMetaType>
#include <QNetworkReply>
#include <QSslError>

namespace hyt {

// Why a load, or what it brought, gave no document: the kind and what is known
// of it, as data, so that whoever shows it to the user chooses the words.
struct FetchFailure {
    Q_GADGET
public:
    enum class Kind {
        None,          // no failure
        Unreachable,   // no connection, no such host, a transport error: see networkError
        TimedOut,      // see bound
        TooLarge,      // see bound
        HttpStatus,    // the server answered with an error status: see httpStatus
        BadAddress,    // not an address the fetcher loads
        NoFile,
        Unreadable,    // see fileError
        HeldBack,      // a pass load of a source that asked to be left alone for now
        NotAFeed,      // loaded, but no feed: told by the feed reader, never by a fetcher
        BadCertificate, // the server's certificate was refused: see certificateError
    };
    Q_ENUM(Kind)

    // The limit a load ran into.
    enum class Bound {
        None,
        Time,              // the timeout, in all or of silence
        AnnouncedLength,   // Content-Length over the size limit
        Body,              // the body grew past the size limit
        FileLength,        // a local file past the size limit
    };
    Q_ENUM(Bound)

    Kind kind = Kind::None;
    // The answer's status, for HttpStatus and Unreachable; 0 when none came.
    int httpStatus = 0;
    // What Qt said of the reply, for HttpStatus and Unreachable.
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    Bound bound = Bound::None;
    QFileDevice::FileError fileError = QFileDevice::NoError;
    // Why a BadCertificate was refused: the first reason Qt gave.
    QSslError::SslError certificateError = QSslError::NoError;
    // A NotAFeed document was well-formed XML, only no RSS or Atom.
    bool wellFormed = false;

    bool failed() const { return kind != Kind::None; }
    friend bool operator==(const FetchFailure &, const FetchFailure &) = default;
};

} // namespace hyt
