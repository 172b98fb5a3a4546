// Running a chain: two pooled buffers, swapped between links.
#include <array>
#include <memory>

#include "bufferpool/bufferpool.h"
#include "transform/transform.h"

namespace vorn::transform {
namespace {

// Reads r to its end into buf. A read error ends the input where it
// happened; a reader that keeps giving nothing is given up on.
void readAll(helpers::Reader& r, bufferpool::Buffer& buf) {
  if (auto* whole = dynamic_cast<helpers::WriterTo*>(&r)) {
    // A reader that can hand over all it holds at once is copied in one go.
    struct Into final : helpers::Writer {
      bufferpool::Buffer& b;
      explicit Into(bufferpool::Buffer& to) : b(to) {}
      Result<size_t> Write(std::string_view bytes) override {
        b.Write(bytes);
        return {bytes.size(), Error()};
      }
    } into(buf);
    (void)whole->WriteTo(into);
    return;
  }
  std::array<char, 16 * 1024> chunk;
  int empty_reads = 0;
  for (;;) {
    auto [n, err] = r.Read(chunk);
    if (n > 0) {
      buf.Write(std::string_view(chunk.data(), n));
      empty_reads = 0;
    } else if (++empty_reads >= helpers::kMaxEmptyReads) {
      return;
    }
    if (err) return;
  }
}

// Hands a pooled buffer back whatever way Apply leaves.
struct pooled {
  std::unique_ptr<bufferpool::Buffer> buf = bufferpool::GetBuffer();
  ~pooled() { bufferpool::PutBuffer(std::move(buf)); }
};

}  // namespace

Error chain::Apply(helpers::Writer& w, helpers::Reader& r, std::string_view path) const {
  pooled first;
  readAll(r, *first.buf);
  if (links_.empty()) {
    w.Write(first.buf->Bytes());
    return Error();
  }
  pooled second;
  fromToBuffer ft(path, first.buf.get(), second.buf.get());
  for (size_t i = 0; i < links_.size(); ++i) {
    if (i > 0) ft.swap();
    links_[i](ft);
  }
  w.Write(ft.to()->Bytes());
  return Error();
}

}  // namespace vorn::transform
