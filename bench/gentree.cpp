// Generates a directory tree of about N entries for the benchmarks: nested
// directories of 40 entries each, names long and short, with blanks, of
// varied sizes, so that the listing and the short names do real work.
// Other shapes: --flat (N files in one folder), --flat-long (N files in one
// folder, each name 200 bytes long), --flat-plain (N files in one folder
// with names that already are 8.3 names, as a camera writes them, one in a
// hundred with a twin in small letters), --flat-hashed (N files in one
// folder named by 32 random hex digits, as caches name them, so that few
// share a numbering group), --deep (a chain of N folders),
// --small-in-big (a 10-file folder beside N other entries).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

long g_left = 0;
unsigned g_seed = 12345;

unsigned Next() {
  g_seed = g_seed * 1103515245u + 12345u;
  return (g_seed >> 8) & 0xffffff;
}

std::string Name(int i, bool dir) {
  static const char* kWords[] = {"Report", "data", "Invoice Archive", "photo", "index",
                                 "Quarterly summary", "notes", "Backup copy", "x"};
  static const char* kExts[] = {".txt", ".htm", ".dat", ".jpeg", ".c", "", ".html", ".xlsx"};
  std::string name = kWords[Next() % 9];
  name += " " + std::to_string(i);
  if (!dir) name += kExts[Next() % 8];
  return name;
}

bool Fill(const std::string& dir, int depth) {
  const int per_dir = 40;
  int subdirs = depth < 4 ? 6 : 0;
  std::vector<std::string> made;
  for (int i = 0; i < per_dir && g_left > 0; ++i) {
    bool is_dir = i < subdirs;
    std::string path = dir + "/" + Name(i, is_dir);
    --g_left;
    if (is_dir) {
      if (mkdir(path.c_str(), 0755) != 0) return false;
      made.push_back(path);
    } else {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return false;
      if (ftruncate(fd, static_cast<off_t>(Next() % 100000)) != 0) return false;
      close(fd);
    }
  }
  for (const std::string& sub : made) {
    if (g_left <= 0) break;
    if (!Fill(sub, depth + 1)) return false;
  }
  return true;
}

// NAME padded before its extension to BYTES bytes.
std::string Padded(const std::string& name, size_t bytes) {
  static const std::string kFiller = " of the long-named files kept in one folder";
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  while (stem.size() + ext.size() < bytes) stem += kFiller;
  stem.resize(bytes - ext.size());
  return stem + ext;
}

// N empty files in DIR itself, the i-th named name_of(i).
bool FlatFiles(const std::string& dir, long n, const std::function<std::string(long)>& name_of) {
  for (long i = 0; i < n; ++i) {
    std::string path = dir + "/" + name_of(i);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}

// N files in DIR itself, with names of NAME_BYTES bytes (0: as they come).
bool Flat(const std::string& dir, long n, size_t name_bytes = 0) {
  return FlatFiles(dir, n, [name_bytes](long i) {
    std::string name = Name(static_cast<int>(i), false);
    return name_bytes > 0 ? Padded(name, name_bytes) : name;
  });
}

// N files in DIR named as a camera names them ("P0000001.JPG"), every
// hundredth also in small letters: plain 8.3 names, a few case twins.
bool FlatPlain(const std::string& dir, long n) {
  return FlatFiles(dir, n, [](long i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 100 == 99 ? "p%07ld.jpg" : "P%07ld.JPG",
                  i % 100 == 99 ? i - 1 : i);
    return std::string(name);
  });
}

// N files in DIR named by 32 pseudo-random hex digits and ".jpg".
bool FlatHashed(const std::string& dir, long n) {
  uint64_t state = 0x9e3779b97f4a7c15ull;
  return FlatFiles(dir, n, [&state](long) {
    std::string name;
    for (int half = 0; half < 2; ++half) {
      // splitmix64
      uint64_t z = (state += 0x9e3779b97f4a7c15ull);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      z ^= z >> 31;
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(z));
      name += hex;
    }
    return name + ".jpg";
  });
}

// A chain of N folders below DIR, made with relative opens so that its
// depth is not bound by PATH_MAX.
bool Deep(const std::string& dir, long n) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (long i = 0; i < n && fd >= 0; ++i) {
    const char* name = (i % 2) ? "Level folder" : "level";
    if (mkdirat(fd, name, 0755) != 0) return false;
    int next = openat(fd, name, O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: %s DIR ENTRIES [--flat|--flat-long|--flat-plain|--flat-hashed|--deep|"
                 "--small-in-big]\n",
                 argv[0]);
    return 2;
  }
  std::string root = argv[1];
  g_left = std::atol(argv[2]);
  std::string shape = argc == 4 ? argv[3] : "";
  if (mkdir(root.c_str(), 0755) != 0) {
    std::perror(root.c_str());
    return 1;
  }
  bool ok = true;
  if (shape == "--flat") {
    ok = Flat(root, g_left);
  } else if (shape == "--flat-long") {
    ok = Flat(root, g_left, 200);
  } else if (shape == "--flat-plain") {
    ok = FlatPlain(root, g_left);
  } else if (shape == "--flat-hashed") {
    ok = FlatHashed(root, g_left);
  } else if (shape == "--deep") {
    ok = Deep(root, g_left);
  } else if (shape == "--small-in-big") {
    std::string small = root + "/Small folder";
    ok = Flat(root, g_left) && mkdir(small.c_str(), 0755) == 0 && Flat(small, 10);
  } else if (!shape.empty()) {
    std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
    return 2;
  } else {
    // Top level: enough directories that the whole count fits.
    for (int top = 0; g_left > 0 && ok; ++top) {
      std::string dir = root + "/Section " + std::to_string(top);
      --g_left;
      ok = mkdir(dir.c_str(), 0755) == 0 && Fill(dir, 1);
    }
  }
  if (!ok) {
    std::perror(root.c_str());
    return 1;
  }
  return 0;
}
