#pragma once
// A table module without a database, for tests of the item accessor and of
// what reads through it: built on no connection and no statement library
// (its transaction steps do nothing), it holds rows in memory per database
// code, answers the single-row select from them and records what it was
// asked. Rows are matched on GroupCodeL, GroupCodeM, GroupCodeS and
// DataCode of the module's key properties; createData hands out a clone of
// the row found (a unit-price sheet with its rows, if that is what it
// holds).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Src/DBModuleV2/CDatabaseModule.h"
#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"

namespace vt_test {

class StandInModule : public VantrelDBModuleV2::CDatabaseModule {
 public:
  // The keys of one single-row select, as the module held them.
  struct Select {
    std::string dbCode, groupCodeL, groupCodeM, groupCodeS, dataCode, locateCode, locateCode2, dbCode2;
    int treeLevel = 0;
  };

  explicit StandInModule(const std::string& table) : CDatabaseModule(std::shared_ptr<CSQLLibrary>()) {
    setName(table);
  }

  // A database the module can open (openDB with its code succeeds).
  void addDatabase(const std::string& code) { rows_[code]; }
  // A row of that database (which becomes known).
  void addRow(const std::string& code, std::unique_ptr<CDataItem> row) { rows_[code].push_back(std::move(row)); }
  // Queues what the next selectSingle calls before it selects (a function
  // that raises; an empty one selects normally), one entry per select.
  void failNextSelect(std::function<void()> raise) { failures_.push_back(std::move(raise)); }
  // Every createData calls this first (which may raise).
  void failCreate(std::function<void()> raise) { createFailure_ = std::move(raise); }

  const std::vector<Select>& selects() const { return selects_; }
  const std::vector<std::string>& openCalls() const { return opened_; }
  int commitRetainings() const { return commits_; }
  // Called at every commit retaining (an order log across modules).
  std::function<void()> onCommitRetaining;

  // ---- the stand-in's answers
  void openDB(const std::string& code) override {
    opened_.push_back(code);
    if (rows_.count(code) != 0) setDBCode(code);
  }
  bool selectSingle() override {
    selects_.push_back({getDBCode(), getGroupCodeL(), getGroupCodeM(), getGroupCodeS(), getDataCode(),
                        getLocateCode(), getLocateCode2(), getDBCode2(), getTreeLevel()});
    current_ = nullptr;
    if (!failures_.empty()) {
      auto raise = std::move(failures_.front());
      failures_.pop_front();
      if (raise) raise();
    }
    auto it = rows_.find(getDBCode());
    if (it == rows_.end()) return false;
    for (const auto& row : it->second) {
      if (row->getFieldText(fid::GroupCodeL) == getGroupCodeL() &&
          row->getFieldText(fid::GroupCodeM) == getGroupCodeM() &&
          row->getFieldText(fid::GroupCodeS) == getGroupCodeS() && row->getFieldText(fid::DataCode) == getDataCode()) {
        current_ = row.get();
        return true;
      }
    }
    return false;
  }
  std::unique_ptr<CDataItem> createData() override {
    if (createFailure_) createFailure_();
    return current_ != nullptr ? current_->clone() : nullptr;
  }
  void afterCommitRetaining() override {
    ++commits_;
    if (onCommitRetaining) onCommitRetaining();
  }

  // ---- the rest of the interface does nothing
  void getData(CDataItem& item) override {
    if (current_ != nullptr) item.mergeItem(*current_);
  }
  void appendData(CDataItem&) override {}
  void modifyData(CDataItem&) override {}
  void deleteData(CDataItem&) override {}
  void writeData(CDataItem&, bool) override {}
  bool existData(CDataItem&) override { return false; }
  void selectMulti() override {}
  void selectAll() override {}
  void selectBySQL(std::string) override {}
  void setParams(CDataItem&) override {}
  void setFields(CDataItem& item) override { getData(item); }
  std::unique_ptr<VantrelDBModuleV2::CDatabaseModule> clone() const override {
    return std::make_unique<StandInModule>(getName());
  }

 private:
  std::map<std::string, std::vector<std::unique_ptr<CDataItem>>> rows_;
  const CDataItem* current_ = nullptr;
  std::deque<std::function<void()>> failures_;
  std::function<void()> createFailure_;
  std::vector<Select> selects_;
  std::vector<std::string> opened_;
  int commits_ = 0;
};

}  // namespace vt_test
