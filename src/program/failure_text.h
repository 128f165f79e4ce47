// The words for an error that ends a run, as a front end reports it to the user.
#pragma once

#include <exception>
#include <string>

namespace nagiroo {

// What `error` says, in the user's language: the engine's errors, whose own words are English
// (the engine knows no catalogue), inside a sentence of the catalogue with those words as the
// reason; any other error as it says itself.
std::string failure_text(const std::exception& error);

}  // namespace nagiroo
