/*
 * Builds the install-conditions dialog. The main tabs are added in a fixed order: 0 conditions, 1
 * databases, 2 other files, 3 skipped files and 4 error files. showDatabasePage, showErrorPage and
 * activeKindList depend on those numbers. The database tab holds one checkable list per kind, the
 * other-files tab is filled later through QtPageControl, and menu and button actions are wrapped
 * in runHandler. The context menu on a kind list opens the property dialog for that list's current
 * row.
 */
#include "app/TInstallFilesListForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/TDBPropertyForm.h"
#include "app/control/CaughtException.h"
#include "dataitems/CStdData.h"

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Plain text is forced because captions such as "<データベース>" start with '<' and could otherwise be
// taken as rich text.
QLabel* heading(const char* name, const char* text, QWidget* parent) {
  auto* l = new QLabel(u(text), parent);
  l->setTextFormat(Qt::PlainText);
  l->setObjectName(name);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 128));
  l->setPalette(p);
  return l;
}

// Each radio button's id equals its index (0 to 2), which is what setImportMode and setInstallMode
// select by. The QButtonGroup is returned through `group` and is owned by the box.
QGroupBox* radioGroup(const char* name, const char* caption, const char* const items[3], QButtonGroup*& group,
                      QWidget* parent) {
  auto* box = new QGroupBox(u(caption), parent);
  box->setObjectName(name);
  group = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(u(items[i]), box);
    r->setObjectName(QString("%1Item%2").arg(name).arg(i));
    group->addButton(r, i);
    layout->addWidget(r);
  }
  return box;
}

struct KindPage {
  const char* sheet;
  const char* list;
  const char* caption;
};
// Entry k describes kind k, and the loop adds the tabs in this order, so a kind number is also its
// tab index in kindPages_.
constexpr KindPage kKindPages[KindCount] = {
    {"KisoTankaTabSheet", "KisoTankaDBFileListBox", "基礎単価"},
    {"KoujiKousyuTabSheet", "KoujiKousyuDBFileListBox", "工事工種"},
    {"TankahyouTabSheet", "TankahyouDBFileListBox", "積算基準"},
    {"SyokeihiTabSheet", "SyokeihiDBFileListBox", "諸経費"},
    {"ReportTabSheet", "ReportDBFileListBox", "帳票"},
    {"SekouPackageTabSheet", "SekouPackageDBFileListBox", "施工パッケージ"},
};

// The sheet is made without a parent and becomes owned by the tab widget when it is added as a
// tab.
QWidget* sheet(const char* name) {
  auto* w = new QWidget;
  w->setObjectName(name);
  return w;
}

}  // namespace

TInstallFilesListForm::TInstallFilesListForm(QWidget* owner) : QDialog(owner) {
  setObjectName("InstallFilesListForm");
  setWindowTitle(u("条件設定"));
  resize(760, 460);
  mainPages_ = new QTabWidget(this);
  mainPages_->setObjectName("MainPageControl");

  // Conditions.
  QWidget* config = sheet("ConfigTabSheet");
  {
    static const char* const importItems[3] = {
        "インストールするＤＢのＰｒｏｄｕｃｔIDを変えてインストール",
        "インストールするDBの作成日付が新しい場合，インストール済みＤＢを削除してインストール",
        "インストール済みＤＢを削除してインストール"};
    static const char* const installItems[3] = {
        "インストールするファイルのファイル名を変えてインストール",
        "インストールするファイルの日付が新しい場合，インストール済みファイルを削除してインストール",
        "インストール済みファイルを削除してインストール"};
    auto* layout = new QVBoxLayout(config);
    layout->addWidget(heading("Label1", "<データベース>", config));
    layout->addWidget(radioGroup("ImportModeRadioGroup",
                                 "インストールする環境に同じProductIDのデータベース(DB)がある場合の動作",
                                 importItems, importGroup_, config));
    layout->addWidget(heading("Label2", "<その他ファイル>", config));
    layout->addWidget(radioGroup("InstallModeRadioGroup", "インストールする環境に同じ名称のファイルがある場合の動作",
                                 installItems, installGroup_, config));
    layout->addStretch();
  }
  mainPages_->addTab(config, u("条件"));

  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu");
  QAction* property = popup_->addAction(u("プロパティ(&P)"));
  property->setObjectName("MenuProperty");
  QObject::connect(property, &QAction::triggered, this, [this] { runHandler([this] { showProperty(); }); });

  // Databases by kind.
  QWidget* database = sheet("DatabaseTabSheet");
  {
    auto* box = new QGroupBox(u("　チェックが付いているデータベースをインストールします "), database);
    box->setObjectName("GroupBox1");
    kindPages_ = new QTabWidget(box);
    kindPages_->setObjectName("DatabasePageControl");
    for (int k = 0; k < KindCount; ++k) {
      QWidget* page = sheet(kKindPages[k].sheet);
      // Each kind list is parented to its page. The lambda captures k, so the menu opens at the
      // click point of the list that asked for it.
      kinds_[k] = new CheckListWidget(kKindPages[k].list, true, page);
      kinds_[k]->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(kinds_[k], &QWidget::customContextMenuRequested, this,
                       [this, k](const QPoint& at) { popup_->popup(kinds_[k]->mapToGlobal(at)); });
      (new QVBoxLayout(page))->addWidget(kinds_[k]);
      kindPages_->addTab(page, u(kKindPages[k].caption));
      kinds_[k]->clear();
    }
    (new QVBoxLayout(box))->addWidget(kindPages_);
    (new QVBoxLayout(database))->addWidget(box);
  }
  mainPages_->addTab(database, u("データベース"));

  // Other files.
  QWidget* textFiles = sheet("TextFileTabSheet");
  {
    auto* box = new QGroupBox(u("　チェックが付いているファイルをインストールします"), textFiles);
    box->setObjectName("GroupBox5");
    textFilePages_ = new QTabWidget(box);
    textFilePages_->setObjectName("TextFilePageControl");
    (new QVBoxLayout(box))->addWidget(textFilePages_);
    (new QVBoxLayout(textFiles))->addWidget(box);
    // The other-files pages are created later through otherPages_->addPage, one tab each.
    otherPages_ = std::make_unique<QtPageControl>(textFilePages_);
  }
  mainPages_->addTab(textFiles, u("その他ファイル"));

  QWidget* skipped = sheet("SkipFileTabSheet");
  // The skipped-file and error lists are not checkable, so their rows get no user check box.
  skip_ = new CheckListWidget("SkipListBox", false, skipped);
  (new QVBoxLayout(skipped))->addWidget(skip_);
  mainPages_->addTab(skipped, u("インストールしなかったファイル"));

  QWidget* errors = sheet("ErrorFileTabSheet");
  error_ = new CheckListWidget("ErrorListBox", false, errors);
  // reason_ is hidden, disabled, zero-sized and not in any layout. It exists only as a list object
  // inside the errors sheet.
  reason_ = new CheckListWidget("ErrorReasonListBox", false, errors);
  reason_->setVisible(false);
  reason_->setEnabled(false);
  reason_->setFixedSize(0, 0);
  (new QVBoxLayout(errors))->addWidget(error_);
  mainPages_->addTab(errors, u("エラーが発生したファイル"));

  // Bottom panel.
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* buttons = new QHBoxLayout(panel);
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(u(text), panel);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* all = button("AllSelectBtn", "全て選択");
  QPushButton* none = button("AllResetBtn", "全選択解除");
  buttons->addStretch();
  QPushButton* close = button("CloseBtn", "閉じる");
  close->setShortcut(Qt::Key_Escape);
  // The select-all and reset buttons do nothing while onSelectAll is unset.
  QObject::connect(all, &QPushButton::clicked, this, [this] {
    runHandler([this] {
      if (onSelectAll) onSelectAll(true);
    });
  });
  QObject::connect(none, &QPushButton::clicked, this, [this] {
    runHandler([this] {
      if (onSelectAll) onSelectAll(false);
    });
  });
  QObject::connect(close, &QPushButton::clicked, this, [this] { reject(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mainPages_);
  layout->addWidget(panel);
  kindPages_->setCurrentIndex(0);
  mainPages_->setCurrentIndex(0);
}

// button() returns null for an id outside 0 to 2, so such a mode leaves the current choice
// unchanged.
void TInstallFilesListForm::setImportMode(int mode) {
  if (auto* b = importGroup_->button(mode)) b->setChecked(true);
}

void TInstallFilesListForm::setInstallMode(int mode) {
  if (auto* b = installGroup_->button(mode)) b->setChecked(true);
}

void TInstallFilesListForm::showDatabasePage() { mainPages_->setCurrentIndex(1); }

void TInstallFilesListForm::showKindPage(int kind) { kindPages_->setCurrentIndex(kind); }

void TInstallFilesListForm::showErrorPage() { mainPages_->setCurrentIndex(4); }

// Returns null unless the database tab is current. With main tab 1 and kind tab 2 it returns
// kinds_[2].
CheckListWidget* TInstallFilesListForm::activeKindList() const {
  if (mainPages_->currentIndex() != 1) return nullptr;
  const int k = kindPages_->currentIndex();
  return (k >= 0 && k < KindCount) ? kinds_[k] : nullptr;
}

// Returns quietly when there is no list, no current row, or a row with no object, such as one
// added through lines(). A throw from setItem ends this call before the dialog is shown.
void TInstallFilesListForm::showProperty() {
  CheckListWidget* list = activeKindList();
  if (!list || list->currentRow() < 0) return;
  const CDataItem* entry = list->items().object(list->currentRow());
  if (!entry) return;
  // The dialog lives on the stack, runs modally and is destroyed when this method returns.
  TDBPropertyForm form(this);
  form.setItem(*entry);
  form.exec();
}
