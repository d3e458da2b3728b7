// The forms, drawn offscreen: every control with its exact text and place,
// the list rules, the progress dialog, and the main window's first start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <filesystem>
#include <functional>

#include "app/QtServices.h"
#include "app/QtText.h"
#include "app/TBusyDialogForm.h"
#include "app/TDBPropertyForm.h"
#include "app/TInstallFilesListForm.h"
#include "app/TMainForm.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"
#include "platform/stopsignals.h"
#include "platform/stringlist.h"
#include "platform/ui.h"
#include "tests/support/test_env.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class Forms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    QDir().mkpath("form-png");
  }
  static void save(QWidget* w, const char* file) {
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString("form-png/") + file)) << file;
  }
  template <class T>
  static T* find(QWidget* in, const char* name) {
    T* w = in->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static QString textOf(QWidget* in, const char* name) {
    QWidget* w = find<QWidget>(in, name);
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return {};
  }
  // Top-left corner in the coordinates of `in`.
  static QPoint at(QWidget* in, const char* name) { return find<QWidget>(in, name)->mapTo(in, QPoint(0, 0)); }

  // A button text without the mnemonic Qt adds ("はい(&Y)", "&Yes").
  static QString plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&'));
  }
  // What a modal box or dialog showed.
  struct Modal {
    QString name, title, text;
    QStringList buttons;  // plain, sorted
  };
  // Runs `work`; every modal box or dialog that opens meanwhile is
  // recorded, saved as form-png/<pngs[n]> where one is given, and answered
  // by the button of the plain text answers[n] (rejected when there is
  // none), so that one opened by a fault never blocks the test.
  static std::vector<Modal> answeringModals(const std::function<void()>& work, const std::vector<QString>& answers = {},
                                            const std::vector<const char*>& pngs = {}) {
    std::vector<Modal> seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      const std::size_t n = seen.size();
      Modal m{dialog->objectName(), dialog->windowTitle(), {}, {}};
      QAbstractButton* answer = nullptr;
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        m.text = box->text();
        for (QAbstractButton* b : box->buttons()) {
          m.buttons << plain(b->text());
          if (n < answers.size() && plain(b->text()) == answers[n]) answer = b;
        }
        m.buttons.sort();
      }
      if (n < pngs.size() && pngs[n]) {
        EXPECT_TRUE(dialog->grab().save(QString("form-png/") + pngs[n])) << pngs[n];
      }
      seen.push_back(m);
      if (answer)
        answer->click();
      else
        dialog->reject();
    });
    watch.start();
    work();
    return seen;
  }
};

// A core that does what the real one does to the lists, nothing else.
struct ListCore : IInstallerCore {
  IConditionsView& cond;
  std::string searchRoot;
  explicit ListCore(IConditionsView& c) : cond(c) {}
  std::string defaultSearchPath() override { return searchRoot; }
  std::string searchPath(int) override { return {}; }
  int loads = 0, installs = 0;
  std::function<void()> whileInstalling;  // what the user does meanwhile
  bool readKitInformation(const std::string&, KitIdentity& k) override {
    ++loads;
    k.kitName = cp932Of("基礎単価データ 2024年版");
    return true;
  }
  bool checkToolResources() override { return true; }
  void checkDirs(const std::string&) override {}
  void fillKindLists() override {
    auto& l = cond.kindList(KisoTanka);
    l.clear();
    l.add("a.NSD");
    l.add("b.NSD");
  }
  void setAllChecked(bool on) override {
    for (int k = 0; k < KindCount; ++k) DBTools::setPendingChecked(cond.kindList(k), on);
  }
  void setAutoMode(bool) override {}
  void setImportMode(int) override {}
  bool prepareTarget(const std::string&) override { return true; }
  std::function<void()> afterItem;  // what happens as an item is done
  void installKind(DBTools::ICheckList& list, const std::string&) override {
    ++installs;
    if (whileInstalling) whileInstalling();
    // As the real one: no item starts once the program is asked to end.
    for (int i = 0; i < list.count() && !plat::stopRequested(); ++i)
      if (list.state(i) == DBTools::CheckState::Checked) {
        DBTools::markInstalled(list, i);
        if (afterItem) afterItem();
      }
  }
  void clearChangedProductIDs() override {}
  void setOtherKitFolder(const std::string&) override {}
  DBTools::ICheckList* group = nullptr;
  void buildOtherInstallers() override {
    if (group) cond.otherFilePages().removePage(group);
    group = cond.otherFilePages().addPage("TriskVersion", cp932Of("バージョン"));
    group->add("V0000000001");
  }
  void attachOtherLists(DBTools::ITextList*, DBTools::ITextList*, DBTools::ITextList*) override {}
  void setOtherAllChecked(bool on) override {
    if (group) DBTools::setPendingChecked(*group, on);
  }
  std::vector<std::pair<std::string, const DBTools::ICheckList*>> otherGroups() override {
    return {{"TriskVersion", group}};
  }
  void setOtherMode(int) override {}
  void setOtherTarget(const std::string&) override {}
  void installOtherFiles() override {}
};

// The main window over a ListCore that finds the one installation under
// root/inst; `core`, when given, learns the core the window made.
std::unique_ptr<TMainForm> mainWindowOver(vt_test::TempDir& root, ListCore** core = nullptr) {
  std::filesystem::create_directories(root.file("inst"));
  vt_test::writeFile(root.file("inst/Pelmora2.exe"), "");
  auto form = std::make_unique<TMainForm>(
      [&root, core](IConditionsView& c) {
        auto made = std::make_unique<ListCore>(c);
        made->searchRoot = root.file("inst");
        if (core) *core = made.get();
        return made;
      },
      CMainController::Options{root.file("tool"), false, {}});
  installQtServices(form.get());
  return form;
}

TEST_F(Forms, MainWindowControlsAndFirstActivation) {
  vt_test::TempDir root;
  vt_test::ScopedEnv tmp("TMPDIR", root.path());
  ListCore* core = nullptr;
  const auto form = mainWindowOver(root, &core);
  EXPECT_EQ(form->windowTitle(), u("VantrelVer.2 データ更新ツール"));
  struct Control {
    const char* name;
    const char* text;
  } controls[] = {{"GroupBox2", "更新ツール名"},
                  {"GroupBox3", "インストールするデータベース，ファイルがあるフォルダ"},
                  {"SelectDirBtn", "参　照"},
                  {"GroupBox1", "チェックを付けたインストール環境に対して処理を実行します"},
                  {"AppDirBtn", "再検索"},
                  {"HandAppDirBtn", "手動検索"},
                  {"InstallConfigBtn", "条件設定"},
                  {"InstallBtn", "インストール"},
                  {"CancelBtn", "閉じる"}};
  for (const auto& c : controls) EXPECT_EQ(textOf(form.get(), c.name), u(c.text)) << c.name;
  find<QLabel>(form.get(), "KitNameLabel");
  find<QWidget>(form.get(), "CheckListBox");
  EXPECT_EQ(find<QLineEdit>(form.get(), "ResourcePathEdit")->text().toStdString(), root.file("tool/Data"));

  form->show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(form->controller().activated());
  EXPECT_EQ(find<QLabel>(form.get(), "KitNameLabel")->text(), u("基礎単価データ 2024年版"));
  ASSERT_EQ(form->targets().count(), 1);
  EXPECT_EQ(form->targets().text(0), root.file("inst"));
  EXPECT_TRUE(form->targets().state(0) == DBTools::CheckState::Checked);
  EXPECT_TRUE(form->conditions().kindList(KisoTanka).state(1) == DBTools::CheckState::Checked);
  // Top to bottom, and the command panel left to right.
  EXPECT_LT(at(form.get(), "GroupBox2").y(), at(form.get(), "GroupBox3").y());
  EXPECT_LT(at(form.get(), "GroupBox3").y(), at(form.get(), "GroupBox1").y());
  EXPECT_LT(at(form.get(), "GroupBox1").y(), at(form.get(), "Panel2").y());
  EXPECT_LT(at(form.get(), "AppDirBtn").x(), at(form.get(), "HandAppDirBtn").x());
  EXPECT_LT(at(form.get(), "InstallConfigBtn").x(), at(form.get(), "InstallBtn").x());
  EXPECT_LT(at(form.get(), "InstallBtn").x(), at(form.get(), "CancelBtn").x());
  save(form.get(), "MainForm.png");
  form->close();
  plat::resetMessageBox();
}

TEST_F(Forms, ConditionDialogControlsOrderAndListRules) {
  TInstallFilesListForm form(nullptr);
  EXPECT_EQ(form.windowTitle(), u("条件設定"));
  const char* pages[] = {"条件", "データベース", "その他ファイル", "インストールしなかったファイル", "エラーが発生したファイル"};
  const char* sheets[] = {"ConfigTabSheet", "DatabaseTabSheet", "TextFileTabSheet", "SkipFileTabSheet", "ErrorFileTabSheet"};
  ASSERT_EQ(form.mainPages()->count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(form.mainPages()->tabText(i), u(pages[i]));
    EXPECT_EQ(form.mainPages()->widget(i)->objectName(), sheets[i]);
  }
  const char* kinds[] = {"基礎単価", "工事工種", "積算基準", "諸経費", "帳票", "施工パッケージ"};
  const char* lists[] = {"KisoTankaDBFileListBox", "KoujiKousyuDBFileListBox", "TankahyouDBFileListBox",
                         "SyokeihiDBFileListBox",  "ReportDBFileListBox",      "SekouPackageDBFileListBox"};
  ASSERT_EQ(form.kindPages()->count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(form.kindPages()->tabText(i), u(kinds[i]));
    EXPECT_NE(form.kindPages()->widget(i)->findChild<QWidget*>(lists[i]), nullptr) << lists[i];
  }
  struct Control {
    const char* name;
    const char* text;
  } controls[] = {{"Label1", "<データベース>"},
                  {"ImportModeRadioGroup", "インストールする環境に同じProductIDのデータベース(DB)がある場合の動作"},
                  {"Label2", "<その他ファイル>"},
                  {"InstallModeRadioGroup", "インストールする環境に同じ名称のファイルがある場合の動作"},
                  {"GroupBox1", "　チェックが付いているデータベースをインストールします "},
                  {"GroupBox5", "　チェックが付いているファイルをインストールします"},
                  {"CloseBtn", "閉じる"},
                  {"AllSelectBtn", "全て選択"},
                  {"AllResetBtn", "全選択解除"}};
  for (const auto& c : controls) EXPECT_EQ(textOf(&form, c.name), u(c.text)) << c.name;
  const char* importItems[] = {"インストールするＤＢのＰｒｏｄｕｃｔIDを変えてインストール",
                               "インストールするDBの作成日付が新しい場合，インストール済みＤＢを削除してインストール",
                               "インストール済みＤＢを削除してインストール"};
  const char* installItems[] = {"インストールするファイルのファイル名を変えてインストール",
                                "インストールするファイルの日付が新しい場合，インストール済みファイルを削除してインストール",
                                "インストール済みファイルを削除してインストール"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(find<QRadioButton>(&form, QString("ImportModeRadioGroupItem%1").arg(i).toUtf8())->text(), u(importItems[i]));
    EXPECT_EQ(find<QRadioButton>(&form, QString("InstallModeRadioGroupItem%1").arg(i).toUtf8())->text(), u(installItems[i]));
  }
  form.setImportMode(2);
  form.setInstallMode(0);
  EXPECT_EQ(form.importMode(), 2);
  EXPECT_EQ(form.installMode(), 0);
  ASSERT_EQ(form.popupMenu()->actions().size(), 1);
  EXPECT_EQ(form.popupMenu()->actions()[0]->text(), u("プロパティ(&P)"));
  auto* reason = find<QWidget>(&form, "ErrorReasonListBox");
  EXPECT_FALSE(reason->isVisibleTo(&form));
  EXPECT_FALSE(reason->isEnabled());

  // Select all and reset leave grayed and installed items alone.
  ListCore core(form);
  form.onSelectAll = [&](bool on) {
    core.setAllChecked(on);
    core.setOtherAllChecked(on);
  };
  auto& l = form.kindList(Report);
  l.add("r1.NRP");
  l.add(cp932Of("[済]　r2.NRP"));
  l.setState(l.add("r3.NRP"), DBTools::CheckState::Grayed);
  core.buildOtherInstallers();
  find<QPushButton>(&form, "AllSelectBtn")->click();
  EXPECT_TRUE(l.state(0) == DBTools::CheckState::Checked);
  EXPECT_EQ(l.state(1), DBTools::CheckState::Unchecked);
  EXPECT_EQ(l.state(2), DBTools::CheckState::Grayed);
  EXPECT_EQ(core.group->state(0), DBTools::CheckState::Checked);
  l.setState(1, DBTools::CheckState::Checked);
  find<QPushButton>(&form, "AllResetBtn")->click();
  EXPECT_FALSE(l.state(0) == DBTools::CheckState::Checked);
  EXPECT_TRUE(l.state(1) == DBTools::CheckState::Checked);
  EXPECT_EQ(l.state(2), DBTools::CheckState::Grayed);
  EXPECT_EQ(form.textFilePages()->tabText(0), u("バージョン"));

  // Ctrl+C copies every entry with CR LF, the last one too; an empty list
  // copies the empty text.
  installQtServices(&form);
  form.errorList().add(cp932Of("≪エラー≫　a.NSD"));
  form.errorList().add(cp932Of("≪エラー≫　b.NSD"));
  form.show();
  QTest::keyClick(find<QWidget>(&form, "ErrorListBox"), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), u("≪エラー≫　a.NSD\r\n≪エラー≫　b.NSD\r\n"));
  QTest::keyClick(find<QWidget>(&form, "SkipListBox"), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString());
  // Properties open nothing without a selection or without a catalogue
  // entry; the dialog with one.
  form.showDatabasePage();
  form.showKindPage(Report);
  form.kindList(Report).select(-1);
  EXPECT_TRUE(answeringModals([&] { form.showProperty(); }).empty());
  form.kindList(Report).select(0);
  EXPECT_TRUE(answeringModals([&] { form.showProperty(); }).empty());
  CStdData entry;
  entry.setFieldText(fid::Name, "r4");
  form.kindList(Report).select(form.kindList(Report).add("r4.NRP", &entry));
  const auto opened = answeringModals([&] { form.showProperty(); });
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "DBPropertyForm");
  form.mainPages()->setCurrentIndex(0);
  save(&form, "InstallFilesListForm.png");
  form.showDatabasePage();
  save(&form, "InstallFilesListForm-database.png");
  plat::resetMessageBox();
}

TEST_F(Forms, PropertyDialog) {
  TDBPropertyForm form(nullptr);
  EXPECT_EQ(form.windowTitle(), u("データベースのプロパティ"));
  EXPECT_EQ(textOf(&form, "GroupBox1"), u("プロパティ"));
  EXPECT_EQ(textOf(&form, "CloseBtn"), u("閉じる"));
  CStdData e;
  e.setFieldText(fid::Name, cp932Of("基礎単価（東京）"));
  e.setFieldText(fid::ProductID, "KT-0001");
  e.setFieldText(fid::DBVersion, "3");
  e.setFieldText(fid::ExeVersion, "2.1");
  e.setFieldText(fid::BuildDate, "2024/07/05");
  form.setItem(e);
  const char* want[6][2] = {{"名称", "基礎単価（東京）"}, {"ProductID", "KT-0001"}, {"DBVersion", "3"},
                            {"ExeVersion", "2.1"},       {"リリース日", "2024年07月05日"}, {"インストール日", ""}};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(form.grid()->item(r, c)->text(), u(want[r][c])) << r << "," << c;
  EXPECT_EQ(form.grid()->columnWidth(0), 120);
  EXPECT_EQ(form.grid()->columnWidth(1), 250);
  save(&form, "DBPropertyForm.png");
  // Every row and both columns lie wholly in the grid's visible area.
  const QRect visible = form.grid()->viewport()->rect();
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 2; ++c)
      EXPECT_TRUE(visible.contains(form.grid()->visualRect(form.grid()->model()->index(r, c))))
          << r << "," << c << " outside " << visible.width() << "x" << visible.height();
  auto* close = find<QPushButton>(&form, "CloseBtn");
  EXPECT_EQ(close->x(), form.width() / 2 - close->width() / 2);
}

// Qt's own buttons read in Japanese, as the duplicate-kit question names
// them: "[はい]", "[いいえ]", "[キャンセル]".
TEST_F(Forms, StandardButtonsReadInJapanese) {
  ASSERT_TRUE(installQtTranslation()) << "Qt's Japanese catalogue (package qt6-translations-l10n)";
  vt_test::TempDir root;
  vt_test::ScopedEnv tmp("TMPDIR", root.path());
  std::filesystem::create_directories(root.file("inst"));
  vt_test::writeFile(root.file("inst/Brellmark.Log"),
                     cp932Of("\"基礎単価データ 2024年版\",2024/01/02,00000001,01,123456,01\r\n"));
  const auto form = mainWindowOver(root);
  form->show();
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_EQ(form->targets().count(), 1);

  const auto shown = answeringModals([&] { form->controller().executeInstall(); }, {u("はい"), u("キャンセル")},
                                     {"MessageBox-confirm.png", "MessageBox-duplicate.png"});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, u("インストールの実行"));
  EXPECT_EQ(shown[0].buttons, QStringList({u("いいえ"), u("はい")}));
  EXPECT_EQ(shown[1].title, u("Brellmarkの重複"));
  EXPECT_TRUE(shown[1].text.startsWith(u("本更新キットはすでに適用済みです。"))) << shown[1].text.toStdString();
  EXPECT_EQ(shown[1].buttons, QStringList({u("いいえ"), u("はい"), u("キャンセル")}));
  form->close();
  plat::resetMessageBox();
}

TEST_F(Forms, BusyDialogAnimatesAndLocksItsOwner) {
  QWidget owner;
  owner.resize(600, 400);
  owner.show();
  {
    TBusyDialogForm busy(&owner, &owner);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(busy.width(), 400);
    EXPECT_TRUE(busy.label()->text().isEmpty());
    busy.setMessage(u("一回目"));
    busy.setMessage(u("データベースの準備中......"));
    const char* glyphs[] = {"｜", "／", "―", "＼", "｜"};
    for (const char* g : glyphs) {
      busy.timerTimer();
      EXPECT_EQ(busy.label()->text(), u("データベースの準備中............ ") + u(g));
    }
    busy.unlockOwner();
    busy.unlockOwner();  // twice does no harm
    EXPECT_TRUE(owner.isEnabled());
    busy.lockOwner();
    save(&busy, "BusyDialogForm.png");
  }
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  TBusyDialogForm free(nullptr, &owner);
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The busy dialog ends only with its creator: no close button is asked
// for, and a close request or Escape leaves it shown and its owner locked.
// Its text is never cut: a long search message with its glyph shows whole.
TEST_F(Forms, BusyDialogCannotBeClosedAndShowsItsWholeText) {
  QWidget owner;
  owner.resize(620, 480);
  owner.show();
  {
    TBusyDialogForm busy(&owner, &owner);
    busy.show();
    QApplication::processEvents();
    EXPECT_TRUE(busy.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(busy.close());
    QTest::keyClick(&busy, Qt::Key_Escape);
    busy.reject();
    QApplication::closeAllWindows();
    QApplication::processEvents();
    EXPECT_TRUE(busy.isVisible());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(TBusyDialogForm::topmost(), &busy);

    // As the drive-wide search names a folder: up to 64 characters.
    const QString folder = u("/mnt/データ置き場/顧客別の積算データ/二〇二四年度/Vantrel/フォルダ名が長い");
    ASSERT_LE(folder.size(), 64);
    busy.setMessage(u("Vantrelのインストール場所を検索\r\n") + folder + u("..."));
    for (int tick = 0; tick < 4; ++tick) {
      busy.timerTimer();
      const QRect label = busy.label()->geometry();
      const QSize need = busy.label()->sizeHint();
      EXPECT_GE(label.width(), need.width()) << tick;
      EXPECT_GE(label.height(), need.height()) << tick;
      EXPECT_TRUE(busy.rect().contains(label)) << tick;
    }
    EXPECT_GE(busy.width(), 620 * 2 / 3);
    EXPECT_LE(busy.width(), busy.screen()->availableGeometry().width());
    save(&busy, "BusyDialogForm-search.png");
  }
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_EQ(TBusyDialogForm::topmost(), nullptr);
}

// The busy dialog asks the window manager for neither a minimise nor a
// maximise button: minimised, the only sign of progress would hide while
// the main window stays disabled. On X11 a window that names no button at
// all gets the window manager's default decorations (Qt writes none into
// its Motif hints), so it names one: the close button, whose request it
// refuses.
TEST_F(Forms, BusyDialogAsksForNeitherMinimiseNorMaximise) {
  QWidget owner;
  owner.resize(600, 400);
  owner.show();
  TBusyDialogForm busy(&owner, &owner);
  busy.show();
  QApplication::processEvents();
  ASSERT_NE(busy.windowHandle(), nullptr);
  for (const Qt::WindowFlags flags : {busy.windowFlags(), busy.windowHandle()->flags()}) {
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowFullscreenButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  }
  EXPECT_FALSE(busy.close());
  EXPECT_TRUE(busy.isVisible());
}

// A box shown during work belongs to the busy dialog: above it (a transient
// of the stay-on-top dialog, on top itself), whole, enabled, and answered
// by Enter or Escape. So does a folder choice.
TEST_F(Forms, BoxDuringWorkIsAboveTheBusyDialogAndAnswers) {
  QWidget owner;
  owner.resize(620, 480);
  owner.show();
  installQtServices(&owner);
  TBusyDialogForm busy(&owner, &owner);
  busy.show();
  QApplication::processEvents();
  ASSERT_FALSE(owner.isEnabled());
  struct Seen {
    QString kind;
    bool ownedByBusy = false, transient = false, onTop = false, enabled = false, visible = false, buttons = false;
  };
  std::vector<Seen> seen;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    Seen s;
    s.kind = dialog->metaObject()->className();
    s.ownedByBusy = dialog->parentWidget() == &busy;
    s.transient = dialog->windowHandle() && dialog->windowHandle()->transientParent() == busy.windowHandle();
    s.onTop = dialog->windowFlags() & Qt::WindowStaysOnTopHint;
    s.enabled = dialog->isEnabled();
    s.visible = dialog->isVisible() && !dialog->size().isEmpty();
    s.buttons = true;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      for (QAbstractButton* b : box->buttons()) s.buttons = s.buttons && b->isEnabled() && b->isVisibleTo(box);
      QTest::keyClick(box, seen.empty() ? Qt::Key_Return : Qt::Key_Escape);
    } else {
      dialog->reject();
    }
    seen.push_back(s);
  });
  watch.start();
  EXPECT_EQ(plat::showMessage("", "データベースのコピーに失敗しました。", plat::MsgIcon::Warning), plat::MsgResult::Ok);
  EXPECT_EQ(plat::showMessage("", "続けますか", plat::MsgIcon::Question, plat::MsgButtons::OkCancel),
            plat::MsgResult::Cancel);
  EXPECT_EQ(plat::chooseFolder("フォルダを選択してください"), "");
  watch.stop();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& s : seen) {
    EXPECT_TRUE(s.ownedByBusy) << s.kind.toStdString();
    EXPECT_TRUE(s.transient) << s.kind.toStdString();
    EXPECT_TRUE(s.enabled) << s.kind.toStdString();
    EXPECT_TRUE(s.visible) << s.kind.toStdString();
    EXPECT_TRUE(s.buttons) << s.kind.toStdString();
  }
  EXPECT_TRUE(seen[0].onTop);
  EXPECT_TRUE(seen[1].onTop);
  plat::resetMessageBox();
}

// What the user tries during an install: closing the busy dialog, 参照 (a
// kit reload), every other command, the main window's close. Nothing
// happens until the install ends; the result and the kit log are those of
// an uninterrupted run, and the close asked meanwhile is done afterwards.
TEST_F(Forms, InstallRunsToItsEndWhateverTheUserDoes) {
  vt_test::TempDir root;
  vt_test::ScopedEnv tmp("TMPDIR", root.path());
  std::filesystem::create_directories(root.file("kit2"));
  ListCore* core = nullptr;
  const auto form = mainWindowOver(root, &core);
  int chosen = 0;
  plat::setFolderChooser([&](const std::string&) {
    ++chosen;
    return root.file("kit2");
  });
  form->show();
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_EQ(form->targets().count(), 1);
  ASSERT_EQ(core->loads, 1);

  bool tried = false;
  core->whileInstalling = [&] {
    tried = true;
    TBusyDialogForm* busy = TBusyDialogForm::topmost();
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->close());
    QTest::keyClick(busy, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(busy->isVisible());
    EXPECT_FALSE(form->isEnabled());
    // The buttons, pressed whatever the window's state lets through.
    for (const char* name : {"SelectDirBtn", "AppDirBtn", "HandAppDirBtn", "InstallConfigBtn", "InstallBtn"})
      emit find<QPushButton>(form.get(), name)->clicked();
    find<QPushButton>(form.get(), "CancelBtn")->click();
    EXPECT_FALSE(form->close());
    QApplication::closeAllWindows();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(busy->isVisible());
    EXPECT_FALSE(form->conditions().isVisible());
  };
  // The buttons read as the user's, whether or not an earlier test put Qt's
  // Japanese texts in.
  installQtTranslation();
  const auto shown =
      answeringModals([&] { find<QPushButton>(form.get(), "InstallBtn")->click(); }, {u("はい")});
  EXPECT_TRUE(tried);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, u("インストールを実行しますか？"));
  EXPECT_EQ(shown[1].text, u("全てのファイルのインストールが終了しました"));
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(core->loads, 1);
  EXPECT_EQ(core->installs, 1);
  ASSERT_EQ(form->targets().count(), 1);
  EXPECT_EQ(form->conditions().kindList(KisoTanka).text(0), cp932Of("[済]　a.NSD"));
  const auto log = plat::loadLinesFromFile(root.file("inst/Brellmark.Log"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind(cp932Of("\"基礎単価データ 2024年版\","), 0), 0u) << log[0];
  // The close asked during the install, now that it is over.
  EXPECT_TRUE(form->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
  plat::setFolderChooser({});
  plat::resetMessageBox();
}

// The main window over a ListCore, shown and activated, holding the
// termination requests as the program does (SIGTERM is raised for real).
class StopRequests : public Forms {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::holdStopSignals());
    form = mainWindowOver(root, &core);
    form->show();
    QApplication::processEvents();
    QApplication::processEvents();
  }
  void TearDown() override {
    plat::setStopSignalForTest(0);
    plat::resetMessageBox();
  }
  // The window closes once the work has stopped, no kit recorded.
  void expectClosedWithoutAKit() {
    EXPECT_FALSE(std::filesystem::exists(root.file("inst/Brellmark.Log")));
    EXPECT_EQ(TBusyDialogForm::topmost(), nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
  }

  vt_test::TempDir root;
  vt_test::ScopedEnv tmp{"TMPDIR", root.path()};
  ListCore* core = nullptr;
  std::unique_ptr<TMainForm> form;
};

// SIGTERM while the window installs: the item under way ends, no further
// one starts, no box follows (no exception box, no result), no kit is
// recorded, and the window closes once the install has stopped.
TEST_F(StopRequests, DuringAnInstallItEndsWithoutABox) {
  ASSERT_EQ(form->conditions().kindList(KisoTanka).count(), 2);
  int items = 0;
  core->afterItem = [&] {
    if (++items == 1) std::raise(SIGTERM);
    QApplication::processEvents();  // as the real core lets the events run
  };
  installQtTranslation();
  const auto shown = answeringModals([&] { find<QPushButton>(form.get(), "InstallBtn")->click(); }, {u("はい")});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u("インストールを実行しますか？"));
  EXPECT_EQ(items, 1);
  auto& list = form->conditions().kindList(KisoTanka);
  EXPECT_EQ(list.text(0), cp932Of("[済]　a.NSD"));
  EXPECT_TRUE(DBTools::isPendingChecked(list, 1));
  expectClosedWithoutAKit();
}

// SIGTERM while a box waits for its answer: the box closes as if refused,
// nothing is installed, and the window closes.
TEST_F(StopRequests, AWaitingBoxClosesAndTheWindowWithIt) {
  // The request goes once the question is up; a box still open a few
  // seconds later is refused by the test, a failure.
  bool sent = false, refusedByTest = false;
  const double began = vt_test::monotonicSeconds();
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (!sent) {
      sent = true;
      std::raise(SIGTERM);
    } else if (vt_test::monotonicSeconds() - began > 5) {
      refusedByTest = true;
      box->reject();
    }
  });
  watch.start();
  find<QPushButton>(form.get(), "InstallBtn")->click();
  watch.stop();
  EXPECT_TRUE(sent);
  EXPECT_FALSE(refusedByTest);
  EXPECT_EQ(core->installs, 0);
  expectClosedWithoutAKit();
}

// SIGTERM while the conditions dialog is open with its pop-up menu: both
// close, and the window with them.
TEST_F(StopRequests, TheConditionsDialogAndItsMenuClose) {
  bool sent = false, refusedByTest = false;
  bool menuOpen = false;
  const double began = vt_test::monotonicSeconds();
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    if (!sent) {
      sent = true;
      QMenu* menu = form->conditions().popupMenu();
      menu->popup(dialog->mapToGlobal(QPoint(10, 10)));
      QApplication::processEvents();
      menuOpen = menu->isVisible();
      std::raise(SIGTERM);
    } else if (vt_test::monotonicSeconds() - began > 5) {
      refusedByTest = true;
      dialog->reject();
    }
  });
  watch.start();
  find<QPushButton>(form.get(), "InstallConfigBtn")->click();
  watch.stop();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(menuOpen);
  EXPECT_FALSE(refusedByTest);
  EXPECT_FALSE(form->conditions().isVisible());
  EXPECT_FALSE(form->conditions().popupMenu()->isVisible());
  expectClosedWithoutAKit();
}

// A box or dialog before the main window (the start-up refusals, the
// engine question, a folder choice), with the termination requests held as
// the program holds them: a request closes it as the window's boxes close,
// the box answering negatively; one that opens after the request was read
// closes at once.
class EarlyBoxes : public Forms {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::holdStopSignals());
    plat::setStopSignalForTest(0);
    installQtServices(nullptr);
    installQtTranslation();
  }
  void TearDown() override {
    plat::setStopSignalForTest(0);
    plat::resetMessageBox();
  }
  struct Outcome {
    bool opened = false, refusedByTest = false;
    double seconds = 0;  // from the first sight of the box to its end
  };
  // Runs `open`; raises `signal` (0: none) once a box or dialog is up (in
  // this thread: Qt's threads of the tests before the hold take no
  // request). One still open five seconds later is refused by the test.
  static Outcome whileOpen(int signal, const std::function<void()>& open) {
    Outcome r;
    double seen = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      if (!r.opened) {
        r.opened = true;
        seen = vt_test::monotonicSeconds();
        if (signal) std::raise(signal);
      } else if (vt_test::monotonicSeconds() - seen > 5) {
        r.refusedByTest = true;
        dialog->reject();
      }
    });
    watch.start();
    open();
    watch.stop();
    if (r.opened) r.seconds = vt_test::monotonicSeconds() - seen;
    return r;
  }
};

TEST_F(EarlyBoxes, ARequestClosesEveryBoxAndDialog) {
  using plat::MsgButtons;
  struct Case {
    const char* what;
    int signal;
    std::function<void()> open;
  };
  plat::MsgResult answer = plat::MsgResult::Ok;
  std::string folder = "unset";
  const Case cases[] = {
      {"the refusal of a second instance", SIGTERM,
       [&] { answer = plat::showMessage("t", cp932Of("先に、それらのプログラムを終了してください。"), plat::MsgIcon::Warning); }},
      {"the engine question", SIGINT,
       [&] { answer = plat::showMessage("t", cp932Of("実行を中止しますか？"), plat::MsgIcon::Warning, MsgButtons::YesNo); }},
      {"a folder choice", SIGHUP, [&] { folder = plat::chooseFolder(cp932Of("フォルダの選択")); }},
      {"a dialog of the tool", SIGTERM, [&] { TDBPropertyForm(nullptr).exec(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::setStopSignalForTest(0);
    const Outcome r = whileOpen(c.signal, c.open);
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.refusedByTest);
    EXPECT_LT(r.seconds, 3.0);
    EXPECT_EQ(plat::stopSignal(), c.signal);
  }
  EXPECT_EQ(answer, plat::MsgResult::No);  // the engine question's negative answer
  EXPECT_EQ(folder, "");
}

TEST_F(EarlyBoxes, ADialogOpenedAfterTheRequestWasReadClosesAtOnce) {
  std::raise(SIGTERM);
  ASSERT_EQ(plat::stopSignal(), SIGTERM);  // read at a safe point
  std::string folder = "unset";
  for (const auto& open : std::vector<std::function<void()>>{
           [&] { folder = plat::chooseFolder(cp932Of("フォルダの選択")); }, [] { TDBPropertyForm(nullptr).exec(); }}) {
    const Outcome r = whileOpen(0, open);
    EXPECT_FALSE(r.refusedByTest);
    EXPECT_LT(r.seconds, 3.0);
  }
  EXPECT_EQ(folder, "");
  // No box at all.
  EXPECT_FALSE(whileOpen(0, [] { plat::showMessage("t", "x", plat::MsgIcon::Warning, plat::MsgButtons::YesNo); }).opened);
}

}  // namespace
