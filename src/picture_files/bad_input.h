// The error for a fault in what the user gave a program.
#pragma once

#include <stdexcept>

namespace nagiroo {

// A fault in what the user asked for: a bad option, a file that cannot be read or written, a
// corrupt picture. nagiroo-render reports it in one line and exits with code 2.
class BadInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace nagiroo
