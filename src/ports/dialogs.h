// Modal message boxes. Every box waits for the user before the program goes on.
#pragma once

#include <string>

namespace selvix {

enum class BoxKind {
  Plain,        // OK, no icon
  Information,  // OK, information icon
  Question,     // Yes and No, Yes the default, question icon
  Error,        // OK, error icon
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns true when the user answered Yes (only a Question box has Yes).
  virtual bool Show(BoxKind kind, const std::string& caption, const std::string& text) = 0;
};

}  // namespace selvix
