#include "tools/output/sidecar_ledger.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <system_error>

#include "tools/output/output_files.h"

namespace tessaly::cut {
namespace {

// Ledgers and sidecars are small; anything larger is not ours.
constexpr std::uintmax_t kMaxReadBytes = 16u << 20;

struct Entry {
  std::uint64_t digest = 0;
  std::uint64_t size = 0;
};

std::filesystem::path LedgerOf(const std::filesystem::path& path) {
  return path.parent_path() / kSidecarLedgerName;
}

// The whole of a regular file of at most kMaxReadBytes; false otherwise.
bool ReadSmallFile(const std::filesystem::path& path, std::string& contents) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code) ||
      std::filesystem::file_size(path, code) > kMaxReadBytes || code) {
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  contents.assign(std::istreambuf_iterator<char>(file), {});
  return !file.bad();
}

// Name -> entry; lines that do not parse are left out.
std::map<std::string, Entry> ReadLedger(const std::filesystem::path& ledger) {
  std::map<std::string, Entry> entries;
  std::string text;
  if (!ReadSmallFile(ledger, text)) {
    return entries;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Entry entry;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%16" SCNx64 " %" SCNu64 " %n", &entry.digest, &entry.size,
                    &consumed) == 2 &&
        consumed > 0 && static_cast<std::size_t>(consumed) < line.size()) {
      entries[line.substr(static_cast<std::size_t>(consumed))] = entry;
    }
  }
  return entries;
}

}  // namespace

std::uint64_t ContentDigest(std::string_view contents) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : contents) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool SidecarLedger::MayReplace(const std::filesystem::path& path, std::string& error) {
  std::error_code code;
  const auto status = std::filesystem::symlink_status(path, code);
  if (status.type() == std::filesystem::file_type::not_found) {
    return true;
  }
  const auto entries = ReadLedger(LedgerOf(path));
  const auto entry = entries.find(path.filename().string());
  std::string contents;
  if (status.type() == std::filesystem::file_type::regular && entry != entries.end() &&
      ReadSmallFile(path, contents) && contents.size() == entry->second.size &&
      ContentDigest(contents) == entry->second.digest) {
    return true;
  }
  error = path.string() +
          (entry == entries.end() ? " exists and was not written by tessaly-cut"
                                  : " was changed since tessaly-cut wrote it") +
          " (--force replaces it)";
  return false;
}

bool SidecarLedger::Record(const std::filesystem::path& path, std::string_view contents,
                           std::string& error) {
  const std::filesystem::path ledger = LedgerOf(path);
  std::map<std::string, Entry> entries = ReadLedger(ledger);
  entries[path.filename().string()] = {ContentDigest(contents), contents.size()};
  std::string text;
  for (const auto& [name, entry] : entries) {
    // Entries of sidecars that are gone are dropped.
    std::error_code code;
    if (!std::filesystem::exists(path.parent_path() / name, code)) {
      continue;
    }
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%016" PRIx64 " %" PRIu64 " ", entry.digest, entry.size);
    text += prefix + name + '\n';
  }
  OutputFiles output;
  output.Add(ledger.string(), text);
  return output.Commit(error);
}

}  // namespace tessaly::cut
