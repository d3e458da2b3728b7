// Name=value data: a loaded text written back loads to the same entries and
// writes the same text; a value set under a name reads back unchanged after
// writing and loading. Input: comma text, or name NUL value NUL.
#include "dataitems/CExtDatas.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"

void fuzzOne(std::string_view data) {
  CExtDatas loaded;
  loaded.setText(std::string(data));
  const std::string text = loaded.getText();
  CExtDatas again;
  again.setText(text);
  FUZZ_CHECK(again.entries() == loaded.entries());
  FUZZ_CHECK(again.getText() == text);

  const std::vector<std::string> parts = fuzz::splitAt(data, '\0');
  if (parts.size() < 2) return;
  const std::string& name = parts[0];
  const std::string& value = parts[1];
  // A name holding "=" is cut there when read; "Other" is the neighbour.
  if (name.find('=') != std::string::npos || plat::cp932::equalsIgnoreCase(name, "Other")) return;
  CExtDatas set;
  set.setValue("Other", "1");
  set.setValue(name, value);
  CExtDatas back;
  back.setText(set.getText());
  FUZZ_CHECK(back.getValue(name) == value);
  FUZZ_CHECK(back.getValue("Other") == "1");
  FUZZ_CHECK(back.entries() == set.entries());
}
