/*
 * Fills the fixed id set at construction, and passes the script-field lookup on to the
 * process-wide CFieldCaption instance.
 */
#include "dataitems/CSekisanSplitItemList.h"

#include "dataitems/CFieldCaption.h"
#include "dataitems/FieldIDs.h"

// The order here does not matter: std::set sorts the ids and drops any repeats, and contains() is
// a set lookup.
CSekisanSplitItemList::CSekisanSplitItemList()
    : ids_{fid::RefProductID, fid::RefGroupCodeL, fid::RefGroupCodeM, fid::RefGroupCodeS,
           fid::RefDataCode,  fid::RefLocateCode, fid::Tanka,         fid::BkupTanka,
           fid::Kingaku,      fid::Suuryou,       fid::TaniSuuryou,   fid::Rate,
           fid::Total,        fid::TankaScript,   fid::KingakuScript, fid::SuuryouScript,
           fid::TaniSuuryouScript, fid::RateScript, fid::GUIInitData, fid::ExtFlag,
           fid::UserExtFlag,  fid::Script} {}

int CSekisanSplitItemList::getScriptField(int id) const { return CFieldCaption::getInstance()->getScriptField(id); }
