#include "interpreter/listing_format.h"

#include "platform/dates.h"
#include "platform/short_names.h"

namespace tabulon {

std::string GroupDigits(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  size_t lead = digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (i + 3 - lead) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string SizeColumn(uint64_t size) {
  std::string text = GroupDigits(size);
  if (text.size() > 14) text = std::to_string(size);
  if (text.size() > 14) text = std::string(14, '9');
  return std::string(14 - text.size(), ' ') + text;
}

std::string PrintableName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = '?';
  }
  return out;
}

void AppendListingRow(const ListedEntry& entry, std::string* out) {
  std::string base, ext;
  SplitShortName(entry.short_name, &base, &ext);
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  out->append(base);
  out->append(9 - base.size(), ' ');
  out->append(ext);
  out->append(3 - ext.size(), ' ');
  if (entry.is_dir)
    out->append("   <DIR>      ");
  else
    out->append(SizeColumn(entry.size));
  out->append("  ");
  std::string date, time;
  ListingDateTime(entry.mtime, &date, &time);
  out->append(date);
  out->push_back(' ');
  out->append(time);
  out->push_back(' ');
  size_t start = out->size();
  out->append(entry.long_name);
  for (size_t i = start; i < out->size(); ++i) {
    unsigned char u = static_cast<unsigned char>((*out)[i]);
    if (u < 32 || u == 127) (*out)[i] = '?';
  }
}

}  // namespace tabulon
