#pragma once

#include <QString>

#include <optional>

// Keeps a secret (the database password) protected for the current user:
// authenticated encryption under a random key that only this user can read
// (mode 0600 in the user's configuration folder), stored as base64 text.
namespace Protect {

// Throws AppError when the user's key cannot be made.
QString protect(const QString &secret);
// Empty when the text was not protected by this user (another account's
// file, a damaged value, a clear-text password).
std::optional<QString> unprotect(const QString &text);

// Where the user's key lives (tests point the configuration folder elsewhere).
QString keyPath();

} // namespace Protect
