#include "updater/UpdateChecker.h"

#include "DunmarVersion.h"
#include "localisation/Loc.h"
#include "localisation/PlatformTexts.h"
#include "platform/FetchData.h"
#include "platform/OffThread.h"
#include "updater/ChecksumFile.h"
#include "updater/DownloadedArchive.h"
#include "updater/TrustedHost.h"
#include "updater/VersionCompare.h"

#include <memory>

namespace {

// What the service may send: a release description, a checksum or signature file, an archive. A
// server that sends more, or keeps sending, is cut off; the archive may take its time (a slow line
// is still a line), the small answers may not.
constexpr FetchLimits kReleaseLimits{1024 * 1024, 120000};
constexpr FetchLimits kVerificationLimits{64 * 1024, 120000};
constexpr FetchLimits kArchiveLimits{512LL * 1024 * 1024, 0};

// No answer from the server: no connection, a broken transfer, or one cut short (a time-out, a
// refused redirect), whatever status came before it. The cut's cause is already in the message.
UpdateError networkError(const FetchError& error) {
    return {UpdateError::kNetworkDomain, error.code, fetchErrorText(error)};
}

} // namespace

UpdateChecker::UpdateChecker(UpdateCheckerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (options_.localVersion.isEmpty()) options_.localVersion = QString::fromLatin1(kAppVersion);
    if (options_.assetSuffix.isEmpty()) options_.assetSuffix = platformAssetSuffix();
}

UpdateChecker::~UpdateChecker() = default;

HttpRequest UpdateChecker::makeRequest(const QUrl& url, int timeoutMs) const {
    HttpRequest request(url);
    request.transferTimeoutMs = timeoutMs;
    request.tls = options_.tls;
    return request;
}

HttpRequest UpdateChecker::makeAssetRequest(const QUrl& url) const {
    HttpRequest request = makeRequest(url, options_.assetTimeoutMs);
    // Downloads follow a redirect only to another trusted HTTPS address: the service's links lead
    // to its asset host, and nowhere else. A refused one ends the transfer and says so.
    request.redirects = HttpRequest::Redirects::checked;
    request.allowRedirect = [allowedHosts = options_.allowedUpdateHosts](const QUrl& target) {
        return isTrustedUpdateURL(target, allowedHosts);
    };
    return request;
}

void UpdateChecker::checkForUpdate(std::function<void(CheckResult)> done) {
    QUrl url = options_.apiBase;
    url.setPath(options_.releasePath);
    HttpRequest request = makeRequest(url, options_.checkTimeoutMs);
    request.setHeader("Accept", "application/vnd.github.v3+json");
    fetchData(
        request, this,
        [this, done = std::move(done)](FetchResult answer) {
            if (answer.error) {
                done(networkError(*answer.error));
                return;
            }
            const int status = answer.httpStatus;
            if (status != 200) {
                done(UpdateError::checker(updatecode::kBadAnswer,
                                          [status] { return Loc::updServerHttp(status); }));
                return;
            }
            if (answer.data.isEmpty()) {
                done(UpdateError::checker(updatecode::kBadAnswer, Loc::updNoData));
                return;
            }
            std::variant<GitHubRelease, UpdateError> parsed = parseRelease(answer.data, options_.assetSuffix);
            if (auto* error = std::get_if<UpdateError>(&parsed)) {
                done(*error);
                return;
            }
            GitHubRelease release = std::get<GitHubRelease>(parsed);
            if (isNewerVersion(release.tagName, options_.localVersion))
                done(std::optional<GitHubRelease>(release));
            else
                done(std::optional<GitHubRelease>());
        },
        FetchOptions{kReleaseLimits, {}, {}});
}

void UpdateChecker::fetchAsset(const QUrl& url, std::function<void(AssetResult)> done) {
    fetchData(
        makeAssetRequest(url), this,
        [done = std::move(done)](FetchResult answer) {
            // An answer of the server, whatever its status, is the checksum's to judge: an error
            // page simply does not match.
            if (answer.error)
                done(networkError(*answer.error));
            else
                done(std::move(answer.data));
        },
        FetchOptions{kVerificationLimits, {}, {}});
}

void UpdateChecker::downloadAndInstall(const GitHubRelease& release, const RunningInstall& install,
                                       std::function<void(double)> onProgress,
                                       std::function<void(InstallResult)> done) {
    if (inFlight_) {
        done(UpdateError::checker(updatecode::kUpdateInProgress, Loc::updInProgress));
        return;
    }
    if (release.downloadURL.scheme() != QStringLiteral("https")) {
        done(UpdateError::checker(updatecode::kBadAnswer, Loc::updNeedsHttps));
        return;
    }
    if (!isTrustedUpdateHost(release.downloadURL.host(), options_.allowedUpdateHosts)) {
        done(UpdateError::checker(updatecode::kBadAnswer, [host = release.downloadURL.host().toStdString()] {
            return Loc::updUnexpectedHost(host);
        }));
        return;
    }
    inFlight_ = true;
    installDone_ = std::move(done);

    // The archive has no name of its own, so that a kill during the download or the installation
    // leaves nothing in the temporary folder (see DownloadedArchive.h).
    auto archive = std::make_shared<DownloadedArchive>(options_.temporaryDirectory);
    // A file that cannot be made or written (a full disk) says why, in the system's words.
    const auto writeFailed = [](const DownloadedArchive& failed) {
        return UpdateError::checker(updatecode::kDownloadFailed,
                                    LocText([reason = failed.errorString().toStdString()] {
                                        return Loc::updDownloadFailed() + ": " + reason;
                                    }));
    };
    if (!archive->ok()) {
        finishUpdate(writeFailed(*archive));
        return;
    }
    FetchOptions download{kArchiveLimits, {}, {}};
    download.sink = [archive](const QByteArray& piece) { return archive->append(piece); };
    download.onProgress = [onProgress = std::move(onProgress)](qint64 received, qint64 total) {
        // Only an announced length measures progress; without one the total is unknown (-1).
        if (total >= 1 && onProgress) onProgress(static_cast<double>(received) / static_cast<double>(total));
    };
    fetchData(
        makeAssetRequest(release.downloadURL), this,
        [this, archive, writeFailed, release, install](FetchResult answer) {
            if (!archive->ok()) return finishUpdate(writeFailed(*archive));
            if (answer.error) return finishUpdate(networkError(*answer.error));
            verifyAndInstall(archive, release, install);
        },
        std::move(download));
}

void UpdateChecker::verifyAndInstall(const std::shared_ptr<DownloadedArchive>& archive,
                                     const GitHubRelease& release, const RunningInstall& install) {
    // The archive goes with the last step that holds it.
    const auto reject = [this](const UpdateError& error) { finishUpdate(error); };
    if (!release.checksumURL)
        return reject(UpdateError::checker(updatecode::kNoVerificationAsset, Loc::updNoChecksum));
    if (!isTrustedUpdateURL(*release.checksumURL, options_.allowedUpdateHosts))
        return reject(
            UpdateError::checker(updatecode::kUntrustedVerificationAsset, Loc::updUntrustedChecksum));
    if (!release.signatureURL)
        return reject(UpdateError::checker(updatecode::kNoVerificationAsset, Loc::updNoSignature));
    if (!isTrustedUpdateURL(*release.signatureURL, options_.allowedUpdateHosts))
        return reject(
            UpdateError::checker(updatecode::kUntrustedVerificationAsset, Loc::updUntrustedSignature));

    fetchAsset(*release.checksumURL, [=, this](AssetResult checksum) {
        if (auto* error = std::get_if<UpdateError>(&checksum)) return reject(*error);
        const QByteArray expected = std::get<QByteArray>(checksum);
        offthread::run(
            this, [archive, expected] { return checksumMatches(archive->path(), expected); },
            [=, this](bool matches) {
                if (!matches)
                    return reject(
                        UpdateError::checker(updatecode::kChecksumMismatch, Loc::updChecksumMismatch));
                fetchAsset(*release.signatureURL, [=, this](AssetResult signature) {
                    if (auto* error = std::get_if<UpdateError>(&signature)) return reject(*error);
                    if (onBeforeInstall)
                        if (std::optional<UpdateError> refusal = onBeforeInstall()) return reject(*refusal);
                    InstallRequest request{archive->path(),    std::get<QByteArray>(signature),
                                           options_.publicKey, install.root,
                                           install.identifier, release.tagName};
                    offthread::run(
                        this, [request, archive] { return installUpdate(request); },
                        [this](InstallResult result) { finishUpdate(std::move(result)); });
                });
            });
    });
}

void UpdateChecker::finishUpdate(InstallResult result) {
    // An installed update stays in flight until its relaunch, or until it has been rolled back.
    if (std::holds_alternative<UpdateError>(result)) inFlight_ = false;
    auto done = std::move(installDone_);
    installDone_ = nullptr;
    if (done) done(std::move(result));
}
