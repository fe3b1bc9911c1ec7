// CBoundaryLineEndFilter: the line break before a boundary line belongs to
// the boundary, not to the part above it. The filter hands bytes on except a
// CR LF they end in, which it holds until more bytes follow; at Finish the
// held CR LF is the boundary's and is dropped. Put in front of the decoded
// file of a part whose lines were cut at line breaks (quoted-printable, 7bit,
// 8bit, binary), never of base64 and the like, whose bytes carry no such
// break.
#pragma once
#include "mail/mime/output_filter.h"

class CBoundaryLineEndFilter : public COutputFilter {
 public:
  explicit CBoundaryLineEndFilter(COutputFilter* next) : COutputFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  bool Finish() override { return true; }

 private:
  void HandOnHeld();

  bool m_held = false;
};
