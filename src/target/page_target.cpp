// The page and file targets, and the check that keeps every target inside
// the publish folder.
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "platform/format/strconv.h"
#include "platform/path/path.h"
#include "target/target.h"
#include "vornfs/vornfs.h"

namespace vorn::target {

Error CheckInsidePublishDir(std::string_view publish_dir, std::string_view source,
                            std::string_view target) {
  std::string t = path::Clean(target);
  bool inside = false;
  std::string root = publish_dir.empty() ? "" : path::Clean(publish_dir);
  if (root.empty() || root == ".") {
    // No folder named: the path is taken below an unnamed root, which a
    // leading "/" stands for as well; only climbing out of it leaves it.
    inside = t != ".." && t.rfind("../", 0) != 0;
  } else {
    if (root == "/") {
      inside = path::IsAbs(t);
    } else {
      inside = t == root || t.rfind(root + "/", 0) == 0;
    }
  }
  if (inside) return Error();
  return Error("Target path " + Quote(source) + " resolves to " + Quote(t) +
                   ", outside the publish folder " + Quote(publish_dir),
               ErrorCode::kInvalid);
}

namespace {

// Writes through the destination file system, or reports a path that
// leaves the publish folder and writes nothing.
Error WriteTarget(const Result<std::string>& translated, helpers::Reader& r) {
  const auto& [target, err] = translated;
  if (err) {
    if (err.Is(ErrorCode::kInvalid)) {
      notewarden::ERROR.Printf("%s, skipping.", err);
      return Error();
    }
    return err;
  }
  return helpers::WriteToDisk(target, r, *vornfs::DestinationFS());
}

}  // namespace

Result<std::string> Filesystem::Translate(std::string_view src) {
  std::string target = path::Join(PublishDir, path::FromSlash(src));
  if (Error err = CheckInsidePublishDir(PublishDir, src, target)) return {"", err};
  return {target, Error()};
}

Error Filesystem::Publish(std::string_view path, helpers::Reader& r) {
  return WriteTarget(Translate(path), r);
}

std::string PagePub::extension(std::string_view ext) const {
  if (ext == ".md" || ext == ".rst") return ".html";
  if (!ext.empty()) return std::string(ext);
  if (!DefaultExtension.empty()) return DefaultExtension;
  return ".html";
}

Result<std::string> PagePub::TranslateRelative(std::string_view src) {
  if (src == "/") return {"index.html", Error()};
  auto [dir, file] = path::Split(src);
  bool is_root = dir.empty();
  std::string file_ext = path::Ext(file);
  std::string ext = extension(file_ext);
  std::string name = file.substr(0, file.size() - file_ext.size());
  if (UglyURLs || file == "index.html" || (is_root && file == "404.html")) {
    return {path::Join(dir, name + ext), Error()};
  }
  return {path::Join(dir, name, "index" + ext), Error()};
}

Result<std::string> PagePub::Translate(std::string_view src) {
  auto [dest, err] = TranslateRelative(src);
  if (err) return {"", err};
  if (!PublishDir.empty()) dest = path::Join(PublishDir, dest);
  if (Error check = CheckInsidePublishDir(PublishDir, src, dest)) return {"", check};
  return {dest, Error()};
}

Error PagePub::Publish(std::string_view path, helpers::Reader& r) {
  return WriteTarget(Translate(path), r);
}

}  // namespace vorn::target
