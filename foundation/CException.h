#pragma once
// The program's own exception family. Every object carries a title for the
// message box, a message and the location ("Class::operation") that raised
// it; catch sites call show() and carry on.
#include <string>

class CException {
 public:
  CException(std::string title, std::string message, std::string location)
      : title_(std::move(title)), message_(std::move(message)), location_(std::move(location)) {}
  CException(std::string message, std::string location)
      : message_(std::move(message)), location_(std::move(location)) {}
  virtual void hook() {}
  virtual void display();
  virtual ~CException() = default;

  void show() { display(); }
  std::string getMessage() const { return message_; }
  std::string getTitle() const { return title_; }
  std::string getLocation() const { return location_; }
  // For a handler that passes the exception on in words the user knows
  // (a name of ours replaced by the one the user sees).
  void setMessage(std::string message) { message_ = std::move(message); }

  // The text display() shows: message and location under their labels.
  std::string displayText() const;

 protected:
  void setTitle(std::string title) { title_ = std::move(title); }

 private:
  std::string title_;
  std::string message_;
  std::string location_;
};

#define VT_DECLARE_EXCEPTION(Name)                          \
  class Name : public CException {                          \
   public:                                                  \
    Name(std::string message, std::string location);        \
    void hook() override {}                                 \
  };

VT_DECLARE_EXCEPTION(IBCriticalError)
VT_DECLARE_EXCEPTION(IBSQLSyntaxError)
VT_DECLARE_EXCEPTION(IBDBFileNotFound)
VT_DECLARE_EXCEPTION(IBDBMaximumUser)
VT_DECLARE_EXCEPTION(IBDBUnavailableDB)
VT_DECLARE_EXCEPTION(IBDBDynamicSQLError)
VT_DECLARE_EXCEPTION(IBSystemError)
VT_DECLARE_EXCEPTION(IBBadDBFormat)
VT_DECLARE_EXCEPTION(IBExeInfoMissmatch)
VT_DECLARE_EXCEPTION(FileNotFoundException)
VT_DECLARE_EXCEPTION(IllegalFileFormatException)
VT_DECLARE_EXCEPTION(OtherFileException)
VT_DECLARE_EXCEPTION(SQLSequenceNotFoundException)
VT_DECLARE_EXCEPTION(GUIListIndexException)

#undef VT_DECLARE_EXCEPTION

class RunTimeException : public CException {
 public:
  RunTimeException(std::string title, std::string message, std::string location)
      : CException(std::move(title), std::move(message), std::move(location)) {}
  RunTimeException(std::string message, std::string location);
  void hook() override {}
};
