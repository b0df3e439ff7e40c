// Where the user left each of the last documents shown: the page, the zoom
// and the scroll position, kept between runs in one file of the user's state
// directory, so that a document opened again shows where reading stopped.
//
// The file: one line per document, the most recent first, at most Limit:
// "page zoom scrollX scrollY path" (page from 0, the path absolute). Lines
// that do not read so are passed over; the file is replaced whole under its
// update lock, so viewers closing documents at once lose no line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zerevuviv {

struct TRememberedPlace {
  int pageIndex = 0;
  double zoom = 0;
  int scrollX = 0, scrollY = 0;  // scroll units
};

class TRememberedPlaces {
 public:
  static constexpr std::size_t Limit = 100;

  // `fileName` empty: nothing is read or written.
  explicit TRememberedPlaces(std::string fileName) : fileName_(std::move(fileName)) {}
  // UserStateDir() + "/places".
  static std::string UserFileName();

  // The place `document` was left at; none when it is not among the last.
  std::optional<TRememberedPlace> Find(const std::string& document) const;
  // Puts `document` first with `place`; false when the file could not be
  // locked or written (it stays as it was).
  bool Remember(const std::string& document, const TRememberedPlace& place) const;

  // The key of a document: its absolute path, the links resolved; empty for
  // a name no line can hold.
  static std::string KeyOf(const std::string& document);

 private:
  struct TEntry {
    std::string key;
    TRememberedPlace place;
  };
  std::vector<TEntry> Read() const;

  std::string fileName_;
};

}  // namespace zerevuviv
