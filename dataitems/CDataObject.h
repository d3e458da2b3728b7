#pragma once
// The base of everything in the data model that carries an expression
// (items and their cells), and the cell itself.
//
// Process-wide state of this unit (main thread only): the macro runner every
// data object evaluates with, the flag that suppresses change marking and
// the stack on which that flag is saved.
#include <memory>
#include <string>

class CDataItem;
class CDataItemInformationSender;
class CDataScriptRunner;
class TModel;

// Notifies the model when there is one.
void notifyModel(TModel* model);
// A cell value as a number: every "," removed, blanks trimmed; 0 when it
// is none.
double valueTextNumber(const std::string& text);

class CDataObject {
 public:
  CDataObject() = default;
  // Takes only the source's expression.
  CDataObject(const CDataObject& other);
  virtual ~CDataObject();

  // Copies the source's expression (a cell copies its cell fields).
  virtual void assign(const CDataObject& src);
  // Whether the text occurs in the expression; false for an empty text or
  // expression.
  virtual bool contains(const std::string& text) const;
  // A null source is ignored.
  virtual void assign(const CDataObject* src);
  virtual CDataObject& operator=(const CDataObject& src);
  // Result text of the expression run by the process-wide runner; the empty
  // text while no runner is installed.
  virtual std::string evaluate();
  // Result text of the given macro text; empty while no runner is installed.
  virtual std::string evaluateText(const std::string& text);
  virtual void setText(const std::string& text) = 0;
  virtual std::string getText() const = 0;
  std::unique_ptr<CDataObject> clone() const { return std::unique_ptr<CDataObject>(cloneImpl()); }
  // Replaces in the expression (case-sensitive); a change marks the owner.
  virtual void replace(const std::string& oldText, const std::string& newText);
  // Empties the expression without change marking.
  virtual void clear();
  virtual bool isModified() const;
  virtual void resetModified();

  // Unless change marking is suppressed: sets the modified flag and
  // notifies the change model.
  void setModified();
  // The expression run by the process-wide runner ("NULL" when the macro
  // gives no result); empty while no runner is installed. Macro errors pass.
  std::string evaluateExpression();

  void setOwner(CDataItem* owner) { owner_ = owner; }
  CDataItem* getOwner() const { return owner_; }
  void setNotifier(TModel* model) { notifier_ = model; }
  TModel* getNotifier() const { return notifier_; }

  static void setScriptRunner(std::shared_ptr<CDataScriptRunner> runner);
  static CDataScriptRunner* getScriptRunner();
  static bool isEvaluationAvailable() { return getScriptRunner() != nullptr; }

  static void setSuppressChangeMarking(bool on);
  static bool isChangeMarkingSuppressed();
  static void pushSuppressChangeMarking();
  // Restores the last pushed flag; an empty stack is ignored.
  static void popSuppressChangeMarking();

  // Test-only: no runner, marking on, empty stack.
  static void resetForTest();

 protected:
  virtual CDataObject* cloneImpl() const = 0;
  // Marks the owner item modified (unless suppressed).
  void markOwner();

  std::string expression_;

 private:
  TModel* notifier_ = nullptr;
  bool modified_ = false;
  CDataItem* owner_ = nullptr;
};

// Suppresses change marking for the guard's scope; the previous setting is
// back when the scope ends, also when an exception leaves it.
class CSuppressChangeMarking {
 public:
  CSuppressChangeMarking() {
    CDataObject::pushSuppressChangeMarking();
    CDataObject::setSuppressChangeMarking(true);
  }
  ~CSuppressChangeMarking() { CDataObject::popSuppressChangeMarking(); }
  CSuppressChangeMarking(const CSuppressChangeMarking&) = delete;
  CSuppressChangeMarking& operator=(const CSuppressChangeMarking&) = delete;
};

// One cell of an item: a field id, the expression and the value text.
class CDataAtom : public CDataObject {
 public:
  CDataAtom() = default;
  explicit CDataAtom(int id) : id_(id) {}
  // Takes the source's id, expression and value; no owner, sender or change
  // model, not modified.
  CDataAtom(const CDataAtom& other);

  // The source must be a cell (std::bad_cast otherwise).
  void assign(const CDataObject& src) override;
  // Copies only from a cell; anything else, null included, is ignored.
  void assign(const CDataObject* src) override;
  CDataAtom& operator=(const CDataObject& src) override;
  CDataAtom& operator=(const CDataAtom& src);
  // Stores the expression's result as the value (unless it is "NULL");
  // returns the empty text. Nothing happens when the item refuses
  // evaluation, when the trimmed expression is empty or while no runner is
  // installed.
  std::string evaluate() override;
  // The same, running the given text instead of the expression (still only
  // for a cell that has an expression).
  std::string evaluateText(const std::string& text) override;
  // A change marks the owner item modified.
  void setText(const std::string& text) override;
  std::string getText() const override { return expression_; }
  std::unique_ptr<CDataAtom> clone() const { return std::unique_ptr<CDataAtom>(cloneImpl()); }

  int getID() const { return id_; }
  void setID(int id) { id_ = id; }
  // Registered name of the field id.
  std::string getName() const;
  const std::string& getValue() const { return value_; }
  // The value with every "," removed, as a number; 0 when it is none.
  double getNumber() const;
  // Silently refused while the item is fixed (for Suuryou: quantity fixed,
  // for Tanka: price fixed). A change marks the owner and notifies.
  void setValue(const std::string& value);
  void setInformationSender(CDataItemInformationSender* sender) { sender_ = sender; }
  CDataItemInformationSender* getInformationSender() const { return sender_; }

 protected:
  CDataAtom* cloneImpl() const override;

 private:
  void copyCellFields(const CDataAtom& src);
  bool isValueRefused() const;
  std::string storeResultOf(const std::string& macroText);

  int id_ = 0;
  std::string value_;
  CDataItemInformationSender* sender_ = nullptr;
};
