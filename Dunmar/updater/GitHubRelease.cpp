/*
 * Turns the JSON body of a release answer into a GitHubRelease. It keeps the tag and the address
 * of the first asset whose name ends with the platform suffix, plus the addresses of the checksum
 * and signature assets named after that asset. platformAssetSuffix builds the suffix from the
 * machine name that uname reports. Any shape the parser does not expect yields the same checker
 * error with updatecode::kBadAnswer.
 */
#include "updater/GitHubRelease.h"

#include "localisation/Loc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/utsname.h>

// For example, a machine name of "x86_64" gives "-linux-x86_64.tar.gz".
QString platformAssetSuffixFor(const QString& machine) {
    return QStringLiteral("-linux-") + machine + QStringLiteral(".tar.gz");
}

QString platformAssetSuffix() {
    struct utsname name {};
    uname(&name);
    return platformAssetSuffixFor(QString::fromLatin1(name.machine));
}

namespace {

std::optional<QUrl> assetURL(const QJsonObject& asset) {
    const QJsonValue value = asset.value(QStringLiteral("browser_download_url"));
    if (!value.isString()) return std::nullopt;
    // StrictMode rejects malformed addresses instead of repairing them. An invalid or empty
    // address counts as unusable.
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    return url;
}

// The first asset named exactly `name`, and its address when that is usable.
std::optional<QUrl> companionURL(const QJsonArray& assets, const QString& name) {
    for (const QJsonValue& value : assets) {
        const QJsonObject asset = value.toObject();
        const QJsonValue assetName = asset.value(QStringLiteral("name"));
        // Only the first asset with that exact name is looked at: if its address is unusable, a
        // later duplicate is not tried.
        if (assetName.isString() && assetName.toString() == name) return assetURL(asset);
    }
    return std::nullopt;
}

} // namespace

std::variant<GitHubRelease, UpdateError> parseRelease(const QByteArray& body, const QString& assetSuffix) {
    const UpdateError parseError = UpdateError::checker(updatecode::kBadAnswer, Loc::updParseFailed);
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return parseError;
    const QJsonObject release = doc.object();
    const QJsonValue tag = release.value(QStringLiteral("tag_name"));
    if (!tag.isString()) return parseError;
    const QJsonValue assetsValue = release.value(QStringLiteral("assets"));
    if (!assetsValue.isArray()) return parseError;
    const QJsonArray assets = assetsValue.toArray();
    // Every asset must be an object before any is matched, so one malformed entry fails the whole
    // answer.
    for (const QJsonValue& value : assets)
        if (!value.isObject()) return parseError;

    for (const QJsonValue& value : assets) {
        const QJsonObject asset = value.toObject();
        const QJsonValue name = asset.value(QStringLiteral("name"));
        // Assets without a string name, or with another ending, are skipped; the first one that
        // matches decides.
        if (!name.isString() || !name.toString().endsWith(assetSuffix)) continue;
        const std::optional<QUrl> archive = assetURL(asset);
        // A matching archive with an unusable address fails the whole answer rather than falling
        // through to a later match.
        if (!archive) return parseError;
        GitHubRelease result;
        result.tagName = tag.toString();
        result.downloadURL = *archive;
        // The companions are optional. For "a-linux-x86_64.tar.gz", the names looked for are
        // "a-linux-x86_64.tar.gz.sha256" and "a-linux-x86_64.tar.gz.minisig".
        result.checksumURL = companionURL(assets, name.toString() + QStringLiteral(".sha256"));
        result.signatureURL = companionURL(assets, name.toString() + QStringLiteral(".minisig"));
        return result;
    }
    // A release with no asset for this platform is treated like a malformed answer.
    return parseError;
}
