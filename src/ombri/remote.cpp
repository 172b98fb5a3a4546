// Remote key/value-store providers. The registry lists them but has no
// reader for such stores, so reading and watching them fail.

#include <algorithm>
#include <mutex>

#include "notewarden/notewarden.h"
#include "ombri/ombri.h"

namespace vorn::ombri {

namespace {

constexpr std::string_view kRemoteNotEnabled =
    "Enable the remote features by doing a blank import of the remote provider package";

}  // namespace

Error Ombri::AddRemoteProvider(std::string_view provider, std::string_view endpoint,
                               std::string_view path) {
  return AddSecureRemoteProvider(provider, endpoint, path, "");
}

Error Ombri::AddSecureRemoteProvider(std::string_view provider, std::string_view endpoint,
                                     std::string_view path, std::string_view secretkeyring) {
  if (std::find(SupportedRemoteProviders.begin(), SupportedRemoteProviders.end(), provider) ==
      SupportedRemoteProviders.end()) {
    return UnsupportedRemoteProviderError(provider);
  }
  if (!provider.empty() && !endpoint.empty()) {
    notewarden::INFO.Printf("adding %s:%s to remote provider list", provider, endpoint);
    defaultRemoteProvider rp;
    rp.provider = provider;
    rp.endpoint = endpoint;
    rp.path = path;
    rp.secretKeyring = secretkeyring;
    std::unique_lock lock(mu_);
    if (std::find(remoteProviders_.begin(), remoteProviders_.end(), rp) == remoteProviders_.end()) {
      remoteProviders_.push_back(std::move(rp));
    }
  }
  return Error();
}

Error Ombri::ReadRemoteConfig() { return RemoteConfigError(kRemoteNotEnabled); }

Error Ombri::WatchRemoteConfig() {
  std::shared_lock lock(mu_);
  if (remoteProviders_.empty()) return RemoteConfigError("No Files Found");
  return RemoteConfigError(kRemoteNotEnabled);
}

}  // namespace vorn::ombri
