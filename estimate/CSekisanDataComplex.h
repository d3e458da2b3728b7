#pragma once
// The estimate of one construction: every sheet under its code, the line
// nodes that link sheets into a tree, the top node and the dust box, the
// nodes of each flag key, and the six table modules through which sheets,
// nodes and their splits are saved. It creates sheets and nodes with their
// defaults, takes nodes out into the dust box or discards them with their
// sheets, copies whole sheet trees, converts foreign items (unit-price
// sheets with their breakdown lines, foreign estimate sheets, single items)
// into registered sheets and node lines, and saves inside one transaction.
//
// The host builds and fills it (construction record, change notifier,
// texts, save switch, modules) and installs it process-wide; the item
// list's refresh of a line-node row and the flagged sums reach it there.
//
// Ownership: the code registry holds the sheets (see CSekisanDataCodeMap),
// a sheet's line list its nodes, the flag lists no share of anything. The
// record, the notifier and the modules are the host's.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CDatabaseModule.h"
#include "estimate/CSekisanDataCodeMap.h"
#include "estimate/CSekisanFlagListMap.h"

class CDataItem;
class CLineData;
class CNormalSekisanData;
class CNormalSekisanNodeData;
class CSekisanData;
class CSekisanNodeData;
class CTankahyouData;
class TModel;

class CSekisanDataComplex {
 public:
  using Module = VantrelDBModuleV2::CDatabaseModule;

  // Not owned. A save needs all six.
  struct Modules {
    Module* sheet = nullptr;      // writes and deletes sheets; its transaction carries every save
    Module* node = nullptr;       // writes and deletes line nodes
    Module* split = nullptr;      // writes the splits of sheets and of nodes
    Module* sheet2 = nullptr;     // writes sheets
    Module* node2 = nullptr;      // writes line nodes
    Module* nodeSplit = nullptr;  // writes the splits of nodes
  };

  // copySheetTree's option: the copies keep their IndexCaption.
  static constexpr int kKeepIndexCaption = 16;

  CSekisanDataComplex();
  // Leaves the process-wide place when it is installed there.
  ~CSekisanDataComplex();
  CSekisanDataComplex(const CSekisanDataComplex&) = delete;
  CSekisanDataComplex& operator=(const CSekisanDataComplex&) = delete;

  // ---- filled by the host
  // Name gives the top node's Meisyou; Mode, trimmed, the import rules.
  void setConstructionRecord(CDataItem* record) { construction_ = record; }
  CDataItem* getConstructionRecord() const { return construction_; }
  // Handed to every sheet and node the container creates.
  void setNotifier(TModel* notifier) { notifier_ = notifier; }
  // TanaLCode, TanaSCode and ProductID of every new or copied sheet.
  void setTanaLCode(const std::string& code) { tanaLCode_ = code; }
  void setTanaSCode(const std::string& code) { tanaSCode_ = code; }
  void setProductID(const std::string& id) { productID_ = id; }
  // The import's texts: RefProductID and RefLocateCode of split 0 in mode
  // "D", and RefLocateCode of an imported line's node.
  void setSplit0RefProductID(const std::string& id) { split0RefProductID_ = id; }
  void setSplit0RefLocateCode(const std::string& code) { split0RefLocateCode_ = code; }
  void setNodeLocateCode(const std::string& code) { nodeLocateCode_ = code; }
  // 0: saves write nothing.
  void setSaveSwitch(std::uint8_t on) { saveSwitch_ = on; }
  std::uint8_t getSaveSwitch() const { return saveSwitch_; }
  void setModules(const Modules& modules) { modules_ = modules; }
  const Modules& getModules() const { return modules_; }

  // ---- the registries
  CSekisanDataCodeMap& getCodeMap() { return codes_; }
  CSekisanFlagListMap& getFlagLists() { return flags_; }
  CSekisanData* findSheet(const std::string& code) { return codes_.find(code); }
  bool isRegistered(const CDataItem* sheet) const;
  // Name of the construction record; empty without one.
  std::string getConstructionName() const;
  // Mode of the construction record, trimmed; empty without one.
  std::string getMode() const;

  // The sheet of "00000000" or "99999999"; created and written when it is
  // not registered (null when that fails).
  CSekisanData* getTopNode();
  CSekisanData* getDustBox();

  // ---- new sheets, registered; null on failure (with its box)
  CNormalSekisanData* createTopNode();
  CNormalSekisanData* createDustBox();
  // The next free code; at the limit the limit box and null.
  CNormalSekisanData* createLineData();
  // A copy under the next free code, without lines (two sheets never share
  // nodes); at the limit null, silently.
  CNormalSekisanData* copyLineData(const CSekisanData* sheet);
  // A line sheet of kind "LL", rate and unit quantity 1 in both splits.
  CNormalSekisanData* createListData();

  // ---- new line nodes; null on failure (with its box). The sheet's line
  // list holds the node; the caller gets a share too. A sheet whose tree
  // is in other books than these (joinMixesBooks at the sheet: another
  // container's sheet, one behind a breakdown line of its sheets, one
  // below its nodes) takes no node of ours: RunTimeException, nothing made.
  // Placed by RowIndex (the list sorted and renumbered); without a sheet a
  // node of no sheet.
  std::shared_ptr<CNormalSekisanNodeData> createNode(CSekisanData* sheet, int position);
  // A copy of the source placed by RowIndex (linking nothing, naming
  // nothing); flags kept up.
  std::shared_ptr<CNormalSekisanNodeData> createNodeFrom(CSekisanData* sheet, int position,
                                                         const CSekisanNodeData* source);
  // A copy of the source (a new node without one) appended at the end,
  // linking and naming nothing; flags kept up.
  std::shared_ptr<CNormalSekisanNodeData> appendNode(CSekisanData* sheet, const CSekisanNodeData* source);
  // Hash := a text no line of the node's sheet holds (its parent, else the
  // sheet registered under its DataCode); no sheet: unchanged.
  void assignNodeHash(CSekisanNodeData& node, int position);

  // ---- taking out, linking, deleting. Discard 1 deletes what loses its
  // last link; 0 keeps it as a line of the dust box. The top node and the
  // dust box are never released, disposed of or deleted. A sheet of another
  // container's books, and a node standing on one, are left as they are by
  // all of these, and a record is deleted only of a sheet registered here
  // or a node standing on one (or on no sheet).
  // Takes a node out of its sheet (renumbered); a sheet that loses its last
  // link goes as the discard flag says. False without a node, and for
  // another container's. The node lives on only in the caller's hands.
  bool removeNode(CSekisanData* sheet, CSekisanNodeData* node, bool discard);
  // For a sheet no node links to: discarded with its node lines, or made a
  // line of the dust box. False without a sheet, and for another
  // container's.
  bool releaseSheet(CSekisanData* sheet, bool discard);
  // removeNode for every node line there now, each once. A sheet whose
  // lines are already being removed further up is left to that walk. A
  // discard measures the tree first (past the bound: RunTimeException,
  // nothing removed) and then goes to its end: a line whose removal fails
  // (a module refuses a delete) stays, its error swallowed, and the walk
  // goes on past it.
  void removeNodeLines(CSekisanData* sheet, bool discard);
  // Discard: its record and its registration go; else a new dust-box line
  // links to it (not when its tree is in other books than these).
  void disposeSheet(CSekisanData* sheet, bool discard);
  // Links the node to the sheet (null: unlinked) and releases the sheet it
  // linked before, discarding it once nothing links to it. A link that
  // would close a cycle, or to the top node or the dust box, or that would
  // bring a sheet of other books than these into the tree (joinMixesBooks: the
  // sheets above the node, the sheet and everything below it), raises
  // RunTimeException before anything changes.
  void linkNode(CSekisanNodeData* node, CSekisanData* sheet);
  // Records out of the database (nothing without the module): the sheet's
  // node lines unlinked and deleted, the lines dropped, the sheet's record,
  // and the registration unless a node still links to it.
  void deleteSheet(CSekisanData* sheet);
  // Out of the flag lists, then its record.
  void deleteNode(CSekisanNodeData* node);

  // A deep copy: the sheet and every sheet below under new codes, node
  // lines appended afresh and linked to the copies below; a node left
  // unlinked (its source unlinked, no code left for the copy below, or the
  // line that closes a loop) has an empty ChdDataCode. IndexCaption
  // emptied unless kKeepIndexCaption is set.
  CNormalSekisanData* copySheetTree(const CSekisanData* sheet, int options);

  // ---- import
  // The registered sheet a line node is to link to, made from an item
  // handed over: an estimate sheet is deep-copied, anything else converted
  // (with its rows), and the item is freed. A sheet whose tree is in other
  // books than these (joinMixesBooks) is refused (RunTimeException, nothing
  // made).
  CSekisanData* convertData(std::unique_ptr<CDataItem> item);
  // The same for an item that stays the caller's: a registered sheet is
  // the answer itself, another sheet is deep-copied, anything else is
  // converted from a clone.
  CSekisanData* convertData(const CDataItem* item);
  // The sheet made from the item a breakdown line refers to (with its
  // lines or rows); the item stays.
  CNormalSekisanData* convertListItem(CDataItem* item);
  // A new registered sheet made from one foreign item (no lines).
  CNormalSekisanData* convertItem(CDataItem* item);
  // Node lines of the sheet made from the breakdown lines of a unit-price
  // sheet (other rows stepped over); an "LL" line's node links and names a
  // new list sheet.
  void convertRows(CSekisanData* sheet, CTankahyouData* unitSheet);
  // Node lines of the sheet made from the breakdown lines of a foreign
  // estimate sheet. A line that fails raises RunTimeException naming the
  // line's number (breakdown lines counted); what was made stays.
  void _convList(CSekisanData* sheet, CSekisanData* foreign);
  // One node line made from one breakdown line, at the position.
  std::shared_ptr<CNormalSekisanNodeData> importLine(CSekisanData* sheet, CLineData* line, int position);

  // ---- refreshing a line node from an item: the item's sheet (convertData)
  // is linked (linkNode), then saved (saveSheetTree of a sheet the
  // conversion made, saveSheet of a registered one), then the node
  // (saveNode). A conversion or link refused (RunTimeException) leaves no
  // sheet of it registered. The owning form consumes the item (null back).
  std::unique_ptr<CDataItem> refreshNode(CSekisanNodeData& node, std::unique_ptr<CDataItem> item);
  void refreshNode(CSekisanNodeData& node, const CDataItem& item);

  // ---- saving. Nothing while the save switch is 0 or a module is
  // missing, nor of another container's sheets and their nodes. The outermost save is one transaction on the sheet module
  // (start, the six modules out of their own transaction steps, writes,
  // commit retaining); modified flags are reset after the commit. A write
  // that fails ends the save: rolled back, nothing marked saved, and a
  // RunTimeException naming the item.
  // Only a sheet (data type 6) is saved.
  void saveSheet(CDataItem* item);
  void saveSheetTree(CDataItem* item);
  // The node and both its splits when it is modified.
  void saveNode(CSekisanNodeData* node);
  // The sheet when modified, its modified splits, its lines renumbered,
  // then its modified node lines and their modified splits.
  void writeSheet(CSekisanData* sheet);
  // As writeSheet without the renumbering, each node followed by the tree
  // of the sheet it links to (every sheet once).
  void writeSheetTree(CSekisanData* sheet);

  // ---- flag lists, keys in the order of CSekisanFlagListMap::keys()
  void registerFlags(CSekisanNodeData* node);
  void updateFlags(CSekisanNodeData* node);
  void unregisterFlags(CSekisanNodeData* node);
  // The node, then the tree of the sheet it links to (every sheet once).
  void registerNodeTree(CSekisanNodeData* node);
  void registerSheetNodes(CSekisanData* sheet);

 private:
  class SaveBracket;

  bool canSave() const;
  // A new sheet with the notifier and the three header codes.
  std::unique_ptr<CNormalSekisanData> newSheet() const;
  void stampHeader(CDataItem& sheet) const;
  CNormalSekisanData* registerNew(std::unique_ptr<CNormalSekisanData> sheet);
  CNormalSekisanData* createFixedSheet(const char* code, const std::string& name, const char* kind,
                                       const char* failure, const char* caption);
  // The registered sheet of the code, else made and written.
  CSekisanData* fixedSheet(const char* code, CNormalSekisanData* (CSekisanDataComplex::*make)());
  // How a node creator ends.
  enum class Placing { Sorted, SortedWithFlags, AtEndWithFlags };
  // The end of every node creator, under force edit: the sheet's codes,
  // the position, the node on the sheet's list, its hash, then the
  // defaults (createNode's) or its flags. A failure takes the half-made node
  // back out (and shows the box for a standard exception).
  std::shared_ptr<CNormalSekisanNodeData> placeNewNode(std::shared_ptr<CNormalSekisanNodeData> node, CSekisanData* sheet,
                                                       int position, Placing placing);
  // The sheet's own records and splits, not its lines.
  void writeSheetOnly(CSekisanData& sheet);
  void writeNodeLine(CSekisanNodeData& node);
  void writeItem(Module* module, CDataItem& item);
  void writeSplitOf(CDataItem& owner, int index, bool node, bool onlyModified);
  void deleteRecord(Module* module, CDataItem& item);
  // A sheet of a deep copy, without lines; its IndexCaption emptied as the
  // options say.
  CNormalSekisanData* copyTreeSheet(const CSekisanData* sheet, int options);
  // The copy (made, still empty) takes the sheet's lines and, below them,
  // copies of their sheets.
  void copySheetTreeBelow(const CSekisanData* sheet, CNormalSekisanData* copy, int options);
  // Sheets made by an operation stopped part-way: every node line of them
  // out of the flag lists and unlinked, then the sheets out of the
  // registration (no record was written).
  void takeBackCopies(const std::vector<CNormalSekisanData*>& made);
  // The flags of every node line in the tree below the sheet, measured
  // before.
  void registerTreeBelow(CSekisanData* top);
  // The activation of an operation that makes sheets (an import's
  // conversion, a deep copy, a refresh): the sheets made go on the list of
  // the outermost one under way, and one that does not end done takes back
  // those made inside it, so an operation stopped part-way (an error, a
  // refusal) leaves nothing of its own registered.
  class Conversion {
   public:
    explicit Conversion(CSekisanDataComplex& complex);
    ~Conversion();
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    void done() { done_ = true; }

   private:
    CSekisanDataComplex& c_;
    const bool outermost_;
    std::vector<CNormalSekisanData*> made_;
    std::size_t from_ = 0;
    bool done_ = false;
  };
  std::vector<CNormalSekisanData*>* conversion_ = nullptr;
  // A sheet just made, on the list of the conversion under way (if any).
  void madeByConversion(CNormalSekisanData* sheet);
  // The deep copy an import makes of an estimate sheet; refused when the
  // sheet's tree is in other books than these (joinMixesBooks).
  CNormalSekisanData* importSheet(const CSekisanData* sheet);
  // Whether the item (a sheet or a node by its own books, else by those
  // of the sheet it stands on or the breakdown line it stands behind, up
  // to the first with books: booksAbove) is in another container's books:
  // this one leaves it as it is.
  bool isOthers(const CDataItem* item) const;
  // Raises the foreign-link refusal when a node placed on the sheet would
  // join another container's tree.
  void refusePlacement(const CSekisanData* sheet, const char* where) const;
  // Whether this container deletes the item's record: a sheet registered
  // here, a node placed here (one no container placed: standing on a sheet
  // registered here, or on none).
  bool ownsRecord(const CDataItem& item) const;
  // The flags of the sheet's own node lines (those below were registered
  // by their own conversion).
  void registerOwnNodes(CSekisanData* sheet);
  // The discard's own list of work (CSekisanDataComplex.cpp).
  struct Removal;
  // Unlinks the node; the sheet it linked when that lost its last link and
  // is to be discarded (a kept one has become a dust-box line), else none.
  CSekisanData* unlinkForRemoval(CSekisanNodeData* node, bool discard);
  // The node's record and flags gone, the node off the sheet's lines.
  void finishRemoval(CSekisanData* sheet, const std::shared_ptr<CDataItem>& node);
  void pushRemoval(std::vector<Removal>& work, CSekisanData* sheet, CSekisanData* holder,
                   std::shared_ptr<CDataItem> node);
  void runRemovals(std::vector<Removal>& work, bool discard);
  // Links the refreshed node and saves as refreshNode says; nothing is
  // saved when the release of the node's old sheet took the new one away.
  // The conversion that made the sheet is done once the link is made: a
  // refused link takes its sheets back.
  void linkRefreshed(CSekisanNodeData& node, CSekisanData* sheet, bool made, Conversion& conversion);

  CSekisanDataCodeMap codes_;
  CDataItem* construction_ = nullptr;
  TModel* notifier_ = nullptr;
  CSekisanFlagListMap flags_;
  std::string tanaLCode_;
  std::string tanaSCode_;
  std::string split0RefProductID_;
  std::string nodeLocateCode_;
  std::string split0RefLocateCode_;
  std::uint8_t saveSwitch_ = 0;
  Modules modules_;
  std::string productID_;

  // The save in progress: its depth (only the outermost brackets), the
  // items whose flags its commit resets, the sheets a tree save wrote.
  int saveDepth_ = 0;
  std::vector<CItemRef> saved_;
  std::set<const CDataItem*> treeWritten_;
};

// The container the host installed; null when none.
CSekisanDataComplex* getSekisanDataComplex();
// Installs a container (null: none); it is not owned.
void setSekisanDataComplex(CSekisanDataComplex* complex);
