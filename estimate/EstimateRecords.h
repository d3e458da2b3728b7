#pragma once
// What sheets and line nodes share when they copy from another object and
// when they turn themselves into a record.
#include <initializer_list>
#include <memory>

class CAbstractSekisanData;
class CDataItem;
class CNormalSekisanData;
class CNormalSekisanNodeData;

// The item part of copying an object into an estimate item: its own text,
// its amount and quantity rules and roundings, and every cell of the object
// in its order through the item's putAtom, except FixedFlag, UserFixedFlag
// and the ids given; FixedFlag and UserFixedFlag come last, so that a fixed
// flag taken over does not refuse the other cells.
void mergeEstimateItem(CAbstractSekisanData& target, const CDataItem& object, std::initializer_list<int> skipped);

// A new record for the caller: of data type 1 for an "SD" sheet, a
// unit-price sheet for "ST", none for "LL", of data type 9 otherwise.
std::unique_ptr<CDataItem> sheetRecord(CNormalSekisanData& sheet);
// A node record (data type 16).
std::unique_ptr<CDataItem> nodeRecord(CNormalSekisanNodeData& node);
