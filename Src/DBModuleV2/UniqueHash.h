#pragma once
// A Hash for a new breakdown line or line node: a text that no row of the
// sheet's list holds yet. Its form: the first two characters of the source
// (the row's Attribute), three pseudo-random digits, a lower-case letter
// for the day ("a" + days since 1899-12-30, modulo 26) and the number as
// two digits at least.
#include <functional>
#include <string>

#include "platform/datetime.h"

class CDataList;

namespace VantrelDBModuleV2 {

// A candidate that a row already holds (compared right-trimmed) is drawn
// again; after kHashRandomTries taken candidates the digits 000 to 999 are
// tried in order. When every one is taken: RunTimeException naming the
// source and the number. The list's cursor is kept.
std::string createUniqueHash(CDataList& list, const std::string& source, int number);

inline constexpr int kHashRandomTries = 100;

// The clock (day letter, and the seconds since midnight that bound the
// random draw) and the random source (0 to bound - 1). Tests fix both; an
// empty member stands for the real one (plat::DateTime::now, randomIndex).
struct UniqueHashSources {
  std::function<plat::DateTime()> now;
  std::function<int(int bound)> random;
};
void setUniqueHashSources(UniqueHashSources sources);

}  // namespace VantrelDBModuleV2
