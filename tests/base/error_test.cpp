/*
 * Checks that UserError keeps its message and error code, and that Json writes members in
 * insertion order.
 */
#include "base/error.hpp"
#include "base/json.hpp"

#include <gtest/gtest.h>

TEST(UserError, CarriesTheSentenceVerbatim) {
  try {
    throw pf::UserError("Quantity must be a whole number");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Quantity must be a whole number");
  }
  // Without a code given, the error counts as a general Failure.
  EXPECT_EQ(pf::UserError("The file could not be written.").code(), pf::ErrorCode::Failure);
  EXPECT_EQ(pf::UserError("Mark notch 2 is off the edge.", pf::ErrorCode::MarkNotch).code(),
            pf::ErrorCode::MarkNotch);
}

TEST(Json, KeepsMemberOrder) {
  pf::Json j;
  j["z"] = 1;
  j["a"] = 2;
  // Sorted keys would put a before z.
  EXPECT_EQ(j.dump(), R"({"z":1,"a":2})");
}
