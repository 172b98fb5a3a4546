// Remote key/value-store providers. The registry lists them; reading them
// needs a reader of remote stores (RemoteConfig), which this program does not
// have, so reading and watching them fail.

#include <algorithm>
#include <iterator>
#include <mutex>

#include "notewarden/notewarden.h"
#include "ombri/internal.h"
#include "ombri/ombri.h"

namespace vorn::ombri {

namespace {

// Keeps a list of remote providers under the object's lock and, on request, fills the
// key/value-store layer from the first one that reads and parses. Registering a provider contacts
// nothing. Reading and watching both end in getKeyValueConfig, which fails at once while the
// RemoteConfig pointer is null.
constexpr std::string_view kRemoteNotEnabled =
    "remote configuration support is not enabled in this program (it has no reader of remote "
    "key/value stores)";

}  // namespace

remoteConfigFactory* RemoteConfig = nullptr;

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
  // A supported provider with an empty endpoint is skipped without an error, so success does not
  // prove that an entry was added.
  if (!provider.empty() && !endpoint.empty()) {
    notewarden::INFO.Printf("adding %s:%s to remote provider list", provider, endpoint);
    defaultRemoteProvider rp;
    rp.provider = provider;
    rp.endpoint = endpoint;
    rp.path = path;
    rp.secretKeyring = secretkeyring;
    WriteLock lock(*this);
    // The search and the append share one write lock, so two threads adding equal entries cannot
    // both append.
    if (std::find(remoteProviders_.begin(), remoteProviders_.end(), rp) == remoteProviders_.end()) {
      remoteProviders_.push_back(std::move(rp));
    }
  }
  return Error();
}

Error Ombri::ReadRemoteConfig() { return getKeyValueConfig(false); }

Error Ombri::WatchRemoteConfig() {
  {
    // This lock must end with the block, because getKeyValueConfig locks mu_ again and a thread
    // may not take a shared mutex it already holds.
    std::shared_lock lock(mu_);
    if (remoteProviders_.empty()) return RemoteConfigError("No Files Found");
  }
  return getKeyValueConfig(true);
}

// The first provider whose data reads and parses becomes the key/value-store
// layer.
Error Ombri::getKeyValueConfig(bool watch) {
  if (RemoteConfig == nullptr) return RemoteConfigError(kRemoteNotEnabled);
  std::vector<defaultRemoteProvider> providers;
  {
    std::shared_lock lock(mu_);
    // Works on a copy, so slow remote reads do not hold the lock.
    providers = remoteProviders_;
  }
  const std::string type = getConfigType();
  for (const defaultRemoteProvider& rp : providers) {
    auto [reader, err] = watch ? RemoteConfig->Watch(rp) : RemoteConfig->Get(rp);
    // A provider that fails is passed over and its own error dropped; if all fail, the caller gets
    // only the general error at the end.
    if (err || !reader) continue;
    const std::string content((std::istreambuf_iterator<char>(*reader)),
                              std::istreambuf_iterator<char>());
    if (reader->bad()) continue;
    // Parsing goes into a separate layer, so a failed parse leaves kvstore_ as it was.
    Layer fresh;
    if (UnmarshallConfigReader(content, fresh, type)) continue;
    WriteLock lock(*this);
    kvstore_.swap(fresh);
    return Error();
  }
  return RemoteConfigError("No Files Found");
}

}  // namespace vorn::ombri
