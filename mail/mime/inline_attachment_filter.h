// CInlineAttachmentFilter: the first filter of an inline text part's chain.
// It watches the text for a uuencoded file or a BinHex block written into the
// body, takes the block out of the text, saves the decoded file in a folder
// _0, _1, ... of the part's cache folder and writes a link to it in its place.
// When a block decodes to nothing it was only text that looked like one, and
// its lines are shown after all.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "mail/mime/folder_location.h"
#include "mail/mime/output_filter.h"

class CInlineAttachmentFilter : public COutputFilter {
 public:
  // Lines outside a block go to next; links go to linkReceiver (past the
  // escaping of the chain). An empty location path saves no file: the name
  // is then shown without a link.
  CInlineAttachmentFilter(COutputFilter* next, COutputFilter* linkReceiver,
                          const CFolderLocation& location);
  ~CInlineAttachmentFilter() override;

  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
  // Finishes a block the part ended in.
  bool Finish() override;

 private:
  enum Kind { kNone, kUuencode, kBinHex };
  struct Block;
  // Saves the collected file and writes its link (or shows the held lines).
  void FinishFile();
  void Begin(Kind kind, const char* line);
  bool EndsBlock(const char* line) const;
  bool HasDecoded() const;
  CString FileName() const;
  void SaveAndLink();
  void ShowHeldLines();

  COutputFilter* m_linkReceiver;
  CFolderLocation m_location;
  Kind m_kind = kNone;
  int m_fileNumber = 0;
  int m_lineCount = 0;
  std::unique_ptr<Block> m_block;   // the block being decoded
  std::vector<std::string> m_held;  // the block's lines, shown if nothing decodes
};
