// readDir: a folder of the site listed for templates, each entry a record
// with the methods Name, Size, Mode, ModTime and IsDir.
#include <algorithm>

#include "notewarden/notewarden.h"
#include "pelago/os_fs.h"
#include "platform/value/record.h"
#include "tpl/remote.h"

namespace vorn::tpl {

namespace {

// The mode as "drwxr-xr-x": type letters (or "-"), then the permissions.
std::string ModeText(uint32_t m) {
  struct Bit {
    pelago::FileMode bit;
    char letter;
  };
  // The table's order is the order of the letters, and several can appear: a sticky folder starts
  // with "dt".
  static constexpr Bit kBits[] = {
      {pelago::kModeDir, 'd'},    {pelago::kModeTemporary, 'T'}, {pelago::kModeSymlink, 'L'},
      {pelago::kModeDevice, 'D'}, {pelago::kModeNamedPipe, 'p'}, {pelago::kModeSocket, 'S'},
      {pelago::kModeSetuid, 'u'}, {pelago::kModeSetgid, 'g'},    {pelago::kModeCharDevice, 'c'},
      {pelago::kModeSticky, 't'},
  };
  std::string out;
  for (const Bit& b : kBits) {
    if (m & b.bit) out.push_back(b.letter);
  }
  if (out.empty()) out.push_back('-');
  const char* rwx = "rwxrwxrwx";
  // Bit 8 is the owner's read permission and bit 0 the others' execute, so 0644 gives "rw-r--r--",
  // or "-rw-r--r--" for a file without any letter above.
  for (int i = 0; i < 9; ++i) out.push_back(m & (1u << (8 - i)) ? rwx[i] : '-');
  return out;
}

const Type* FileModeType() {
  static const Type* t = Type::NewNamed(
      "os.FileMode", Kind::kUint32,
      {MakeMethod("String",
                  [](const Value& v) { return ModeText(static_cast<uint32_t>(v.AsUint())); }),
       MakeMethod("IsDir", [](const Value& v) { return (v.AsUint() & pelago::kModeDir) != 0; }),
       MakeMethod("IsRegular",
                  [](const Value& v) { return (v.AsUint() & pelago::kModeType) == 0; }),
       MakeMethod("Perm", [](const Value& v) {
         // This runs only when Perm is called, after t is set; calling FileModeType while t is
         // being built would re-enter its own initialisation. The result keeps the named type, so
         // String works on it too.
         return Value::OfUint(FileModeType(), v.AsUint() & pelago::kModePerm);
       })});
  return t;
}

// Owns one entry's FileInfo and answers from it. Mode wraps the bits in FileModeType, which gives
// templates the methods of that type instead of a bare number.
class FileStat : public Object {
 public:
  explicit FileStat(pelago::FileInfo info) : info_(std::move(info)) {}

  std::string Name() const { return info_.Name(); }
  long Size() const { return info_.Size(); }
  Value Mode() const { return Value::OfUint(FileModeType(), info_.Mode()); }
  Time ModTime() const { return info_.ModTime(); }
  bool IsDir() const { return info_.IsDir(); }

  static const Type* RecordType() {
    static const Type* t = RecordBuilder<FileStat>("os.fileStat")
                               .Method("Name", &FileStat::Name)
                               .Method("Size", &FileStat::Size)
                               .Method("Mode", &FileStat::Mode)
                               .Method("ModTime", &FileStat::ModTime)
                               .Method("IsDir", &FileStat::IsDir)
                               .Build();
    return t;
  }

 private:
  pelago::FileInfo info_;
};

}  // namespace

Value ReadDir(std::string_view p) {
  auto [dir, perr] = SitePath(p);
  // Failures are logged and give an absent value rather than an error, so the caller has only the
  // value to go by.
  if (perr) {
    notewarden::ERROR.Println(perr.message());
    return Value();
  }

  pelago::OsFs os;  // the operating system itself, never a swapped handle
  auto [f, err] = os.Open(dir);
  std::vector<pelago::FileInfo> infos;
  if (!err) {
    auto [list, rerr] = f->Readdir(-1);
    // Closed before rerr is looked at, so a failed listing releases the folder too. Its error
    // moves into err, and one check below covers both opening and reading.
    f->Close();
    err = rerr;
    infos = std::move(list);
  }
  if (err) {
    // The message shows the path as the caller wrote it, not the one SitePath returned.
    notewarden::ERROR.Printf("Failed to read Directory %s with error message %s", std::string(p),
                             err);
    return Value();
  }
  // Sorting by name makes the output independent of the order in which the system lists entries.
  std::sort(infos.begin(), infos.end(), [](const pelago::FileInfo& a, const pelago::FileInfo& b) {
    return a.Name() < b.Name();
  });
  List out(types::ListOf(FileStat::RecordType()));
  out.reserve(infos.size());
  // Each info is moved into its record, so infos must not be read after this loop. An empty folder
  // gives an empty list, distinct from the absent value of a failure.
  for (auto& info : infos) out.push_back(RecordVal(MakeRef<FileStat>(std::move(info))));
  return Value(out);
}

}  // namespace vorn::tpl
