// The config half of the registry: search folders, the search by name and
// extension, and reading a config document into the config layer.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "notewarden/notewarden.h"
#include "ombri/internal.h"
#include "ombri/ombri.h"
#include "platform/codec/codec.h"
#include "platform/osfile/osfile.h"
#include "platform/path/path.h"
#include "tolv/tolv.h"

namespace vorn::ombri {

using notewarden::DEBUG;
using notewarden::ERROR;
using notewarden::INFO;

const std::vector<std::string> SupportedExts = {"json",       "toml",  "yaml", "yml",
                                                "properties", "props", "prop"};
const std::vector<std::string> SupportedRemoteProviders = {"etcd", "consul"};

namespace {

std::string Getenv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

// A search folder made absolute: "$HOME" and a leading "$NAME" expanded, a
// relative folder joined to the working folder; empty when the working
// folder cannot be had.
std::string AbsPathify(std::string_view in) {
  INFO.Println("Trying to resolve absolute path to", in);
  std::string p(in);
  if (p.starts_with("$HOME")) p = Getenv("HOME") + p.substr(5);
  if (p.starts_with("$")) {
    const size_t slash = p.find('/');
    const std::string name =
        p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    p = Getenv(name) + (slash == std::string::npos ? "" : p.substr(slash));
  }
  if (p.starts_with("/")) return path::Clean(p);
  auto [abs, err] = path::Abs(p);
  if (err) {
    ERROR.Println("Couldn't discover absolute path");
    ERROR.Println(err.message());
    return "";
  }
  return abs;
}

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}


bool IsSupported(const std::string& ext) {
  return std::find(SupportedExts.begin(), SupportedExts.end(), ext) != SupportedExts.end();
}

}  // namespace

// Reads content of the given type into layer (keys as written). An unknown
// type reads nothing. A reader error comes back as ConfigParseError.
Error UnmarshallConfigReader(std::string_view content, LayerMap& layer,
                             std::string_view config_type) {
  const std::string type = ToLowerKey(config_type);
  Result<Map> parsed;
  if (type == "yaml" || type == "yml") {
    parsed = DecodeYAMLMap(content);
  } else if (type == "json") {
    auto [doc, err] = DecodeJSON(content);
    if (!err && doc.type() != types::MapStringAny()) {
      err = Error("json: the document is not an object");
    }
    parsed = {err ? Map() : doc.AsMap(), err};
  } else if (type == "toml") {
    parsed = DecodeTOML(content);
  } else if (type == "properties" || type == "props" || type == "prop") {
    parsed = DecodeProperties(content);
  } else {
    return Error();
  }
  for (const auto& [k, v] : parsed.first) layer[tolv::ToString(k)] = v;
  if (parsed.second) return ConfigParseError(parsed.second);
  return Error();
}

// Lower-cases the top-level keys. Of keys that differ only in case, one
// written in lower case keeps its value; else the last in byte order.
void InsensitiviseMap(LayerMap& layer) {
  LayerMap out;
  for (auto& [k, v] : layer) {
    std::string lower = ToLowerKey(k);
    if (lower != k) out[lower] = std::move(v);
  }
  for (auto& [k, v] : layer) {
    if (ToLowerKey(k) == k) out[k] = std::move(v);
  }
  layer.swap(out);
}

void Ombri::AddConfigPath(std::string_view folder) {
  if (folder.empty()) return;
  const std::string abs = AbsPathify(folder);
  INFO.Println("adding", abs, "to paths to search");
  WriteLock lock(*this);
  if (std::find(configPaths_.begin(), configPaths_.end(), abs) == configPaths_.end()) {
    configPaths_.push_back(abs);
  }
}

void Ombri::SetConfigFile(std::string_view p) {
  if (p.empty()) return;
  WriteLock lock(*this);
  configFile_ = p;
}

void Ombri::SetConfigName(std::string_view name) {
  if (name.empty()) return;
  WriteLock lock(*this);
  configName_ = name;
}

void Ombri::SetConfigType(std::string_view type) {
  if (type.empty()) return;
  WriteLock lock(*this);
  configType_ = type;
}

std::string Ombri::ConfigFileUsed() const {
  std::shared_lock lock(mu_);
  return configFile_;
}

std::string Ombri::getConfigFile() {
  WriteLock lock(*this);
  if (!configFile_.empty()) return configFile_;

  std::string list = "[";
  for (size_t i = 0; i < configPaths_.size(); i++) {
    if (i > 0) list += " ";
    list += configPaths_[i];
  }
  list += "]";
  INFO.Println("Searching for config in ", list);
  for (const std::string& folder : configPaths_) {
    DEBUG.Println("Searching for config in ", folder);
    for (const std::string& ext : SupportedExts) {
      std::string candidate = path::Join(folder, configName_ + "." + ext);
      DEBUG.Println("Checking for", candidate);
      if (Exists(candidate)) {
        DEBUG.Println("Found: ", candidate);
        configFile_ = candidate;
        return candidate;
      }
    }
  }
  // Not found: ConfigFileNotFoundError(configName_, list) is dropped here;
  // the caller sees an empty path and the next call searches again.
  return "";
}

std::string Ombri::getConfigType() {
  {
    std::shared_lock lock(mu_);
    if (!configType_.empty()) return configType_;
  }
  const std::string file = getConfigFile();
  const std::string ext = path::Ext(file);
  return ext.size() > 1 ? ext.substr(1) : "";
}

Error Ombri::ReadInConfig() {
  INFO.Println("Attempting to read in config file");
  const std::string type = getConfigType();
  if (!IsSupported(type)) return UnsupportedConfigError(getConfigType());
  auto [content, err] = ReadFile(getConfigFile());
  if (err) return err;
  return readInto(content, type);
}

Error Ombri::ReadConfig(std::string_view content) { return readInto(content, getConfigType()); }

Error Ombri::readInto(std::string_view content, const std::string& type) {
  Layer fresh;
  Error err = UnmarshallConfigReader(content, fresh, type);
  if (!err) InsensitiviseMap(fresh);
  WriteLock lock(*this);
  config_.swap(fresh);
  return err;
}

}  // namespace vorn::ombri
