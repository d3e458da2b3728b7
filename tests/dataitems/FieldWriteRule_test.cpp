/*
 * Checks which fields a write may reach for a given "$JobMode", kind code and active split, and
 * that the split field set has the expected members. Each table row restarts the script engine,
 * sets the mode by running an assignment in the macro language, selects the split and then asks
 * isFieldWritable. The rows show that a field's label, such as "E", and its name, such as "Tanka",
 * are judged alike. Mode comparison is exact after trimming.
 */
#include "dataitems/FieldWriteRule.h"

#include <gtest/gtest.h>

#include "dataitems/CSekisanSplitItemList.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "tests/dataitems/item_test_support.h"

namespace {

class FieldWriteRule : public dataitems_test::MacroEngineTest {};

TEST_F(FieldWriteRule, JobModeKindAndSplitTable) {
  struct Case {
    const char* jobMode;  // null: no "$JobMode"
    int split;
    const char* kind;
    const char* field;
    bool writable;
  };
  const Case cases[] = {
      {"M", 1, "SD", "E", false},          // Tanka by its label
      {"J", 1, "SD", "Tanka", false},
      {"N", 1, "SD", "E", true},
      {" N ", 0, "SD", "Meisyou", true},   // trimmed: "N" writes everything
      {"M", 1, "ST", "E", true},
      {"M", 1, "SD", "Suuryou", true},
      {"m", 1, "SD", "Tanka", true},       // exact comparison
      {"", 1, "SD", "Tanka", true},
      {nullptr, 1, "SD", "Tanka", true},
      {nullptr, 1, "SD", "A", true},       // split 1: the split rule is off
      {nullptr, 0, "SD", "A", false},      // Meisyou lives on the item
      {nullptr, 0, "ST", "Meisyou", false},
      {nullptr, 0, "ST", "D", true},       // Suuryou is a split field
      {"X", 0, "ST", "Script", true},
      {"M", 0, "SD", "Tanka", false},
      {nullptr, 0, "SD", "NoSuchField", false},
      // The field the write reaches: a "*" label is read once more.
      {"M", 1, "SD", "*Tanka", false},
      {"J", 1, "SD", "*E", false},
      {"M", 1, "SD", "tanka", false},
      {"N", 1, "SD", "*Tanka", true},
      {nullptr, 0, "ST", "*Suuryou", true},
      {nullptr, 0, "ST", "*D", true},
      {nullptr, 0, "ST", "*Meisyou", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jobMode ? c.jobMode : "(none)") + " " + c.kind + " " + c.field);
    // Finalise, reset and initialise, in this order, so each row starts from a fresh engine; the
    // rows with a null jobMode rely on no "$JobMode" being left over from the row before.
    finalizeScriptEngine();
    resetScriptEngineForTest();
    initializeScriptEngine();
    if (c.jobMode) run(std::string("$JobMode = \"") + c.jobMode + "\"");
    // With split 0, fields outside the split set such as Meisyou are refused even for kind ST,
    // while split fields such as Suuryou stay writable.
    setActiveSplit(c.split);
    EXPECT_EQ(isFieldWritable(c.kind, c.field), c.writable);
  }
}

TEST_F(FieldWriteRule, SplitItemSet) {
  CSekisanSplitItemList items;
  // Pinning the size makes any added or dropped split field fail here first; the checks below
  // sample one member, one non-member and one script-field mapping.
  EXPECT_EQ(items.ids().size(), 22u);
  EXPECT_FALSE(items.contains(fid::Meisyou));
  EXPECT_TRUE(items.contains(fid::Tanka));
  EXPECT_EQ(items.getScriptField(fid::Kingaku), fid::KingakuScript);
}

}  // namespace
