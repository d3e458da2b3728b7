// Comma text and lines: what is split and joined again splits the same; any
// list of values (cut from the input at NUL bytes) survives joining.
#include "fuzz/fuzz_support.h"
#include "platform/stringlist.h"

void fuzzOne(std::string_view data) {
  const std::vector<std::string> values = plat::commaTextSplit(data);
  const std::string joined = plat::commaTextJoin(values);
  FUZZ_CHECK(plat::commaTextSplit(joined) == values);
  FUZZ_CHECK(plat::commaTextJoin(plat::commaTextSplit(joined)) == joined);

  const std::vector<std::string> given = fuzz::splitAt(data, '\0');
  FUZZ_CHECK(plat::commaTextSplit(plat::commaTextJoin(given)) == given);

  const std::vector<std::string> lines = plat::textToLines(data);
  FUZZ_CHECK(plat::textToLines(plat::linesToText(lines)) == lines);
}
