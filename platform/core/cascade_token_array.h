#pragma once
// Splits a text at any of the separator characters. Empty tokens are dropped,
// so "/a//b/" split at "/" gives "a" and "b".

#include <vector>

#include "platform/core/cascade_string.h"

class CascadeTokenArray {
  public:
    CascadeTokenArray() = default;
    CascadeTokenArray(const char* text, const char* separators) { Split(text, separators); }

    // Replaces the tokens with those of `text`; a null text gives none.
    void Split(const char* text, const char* separators);
    int GetNumTokens() const { return static_cast<int>(d_tokens.size()); }
    // The token at `index`, or the empty string outside 0..GetNumTokens()-1.
    CascadeString TokenAt(int index) const;

  private:
    std::vector<CascadeString> d_tokens;
};
