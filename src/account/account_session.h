#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolveramin {

// The tokens of a signed-in account as they are kept between runs: the data of one secret-store
// item, a JSON object with all five members. An item written by an older form with a member
// missing, or of another type, is no session.
struct AccountSession {
    QString access;    // the access token, sent as bearer
    QString refresh;   // the single-use refresh token
    double expires = 0;  // when the access token expires, seconds since 1970
    QString userID;
    QString email;

    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<AccountSession> fromJson(const QByteArray& data);

    friend bool operator==(const AccountSession&, const AccountSession&) = default;
};

// Whether the session's access token can be used, as the token refresh answers.
enum class AccountTokenState {
    Fresh,        // valid now (still, or just refreshed)
    Unreachable,  // the refresh failed in transport or the service answered 408, 429 or 5xx
    Rejected,     // no session, or the service refused the refresh token
};

}  // namespace tolveramin
