// Reading CSV text: fields separated by one chosen byte, records by line
// feeds (a carriage return before a line feed belongs to the line end),
// fields optionally enclosed in double quotes, where a doubled double quote
// stands for one and line breaks belong to the field. Empty lines are
// skipped; leading blanks stay part of a field; every record must have as
// many fields as the first.
#include "tpl/csv.h"

namespace vorn::tpl {

namespace {

class CsvReader {
 public:
  CsvReader(std::string_view data, char sep) : data_(data), sep_(sep) {}

  Result<std::vector<std::vector<std::string>>> ReadAll() {
    std::vector<std::vector<std::string>> records;
    size_t want = 0;
    while (pos_ < data_.size()) {
      if (AtLineEnd()) {  // an empty line
        SkipLineEnd();
        continue;
      }
      size_t record_line = line_;
      std::vector<std::string> record;
      if (Error err = ReadRecord(record); err) return {{}, err};
      if (records.empty()) {
        want = record.size();
      } else if (record.size() != want) {
        return {
            {},
            Error("record on line " + std::to_string(record_line) + ": wrong number of fields")};
      }
      records.push_back(std::move(record));
    }
    return {std::move(records), Error()};
  }

 private:
  bool AtLineEnd() const {
    if (data_[pos_] == '\n') return true;
    return data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n';
  }
  void SkipLineEnd() {
    if (data_[pos_] == '\r') ++pos_;
    ++pos_;
    ++line_;
    line_start_ = pos_;
  }
  Error Fail(std::string_view what) const {
    return Error("parse error on line " + std::to_string(line_) + ", column " +
                 std::to_string(pos_ - line_start_ + 1) + ": " + std::string(what));
  }

  // One record, up to and including its line end (or the end of the data).
  Error ReadRecord(std::vector<std::string>& record) {
    while (true) {
      std::string field;
      if (pos_ < data_.size() && data_[pos_] == '"') {
        if (Error err = ReadQuoted(field); err) return err;
      } else {
        while (pos_ < data_.size() && data_[pos_] != sep_ && !AtLineEnd()) {
          if (data_[pos_] == '"') return Fail("bare \" in non-quoted field");
          field.push_back(data_[pos_++]);
        }
      }
      record.push_back(std::move(field));
      if (pos_ >= data_.size()) return Error();
      if (data_[pos_] == sep_) {
        ++pos_;
        continue;
      }
      SkipLineEnd();
      return Error();
    }
  }

  Error ReadQuoted(std::string& field) {
    ++pos_;  // the opening quote
    while (true) {
      if (pos_ >= data_.size()) return Fail("extraneous or missing \" in quoted-field");
      char c = data_[pos_];
      if (c == '"') {
        if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '"') {
          field.push_back('"');
          pos_ += 2;
          continue;
        }
        ++pos_;  // the closing quote
        if (pos_ < data_.size() && data_[pos_] != sep_ && !AtLineEnd()) {
          return Fail("extraneous or missing \" in quoted-field");
        }
        return Error();
      }
      if (AtLineEnd()) {
        field.push_back('\n');
        SkipLineEnd();
        continue;
      }
      field.push_back(c);
      ++pos_;
    }
  }

  std::string_view data_;
  char sep_;
  size_t pos_ = 0;
  size_t line_ = 1;
  size_t line_start_ = 0;
};

}  // namespace

Result<std::vector<std::vector<std::string>>> ReadCSV(std::string_view data, char sep) {
  if (sep == '"' || sep == '\r' || sep == '\n') {
    return {{}, Error("invalid field delimiter " + std::string(1, sep))};
  }
  return CsvReader(data, sep).ReadAll();
}

}  // namespace vorn::tpl
