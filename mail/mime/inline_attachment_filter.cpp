#include "mail/mime/inline_attachment_filter.h"

#include <cstring>

#include "base/byte_buffer.h"
#include "base/path_utils.h"
#include "mail/mime/binhex_decoder.h"
#include "mail/mime/byte_buffer_filter.h"
#include "mail/mime/cache_file_link.h"
#include "mail/mime/html_escape_filters.h"
#include "mail/mime/inline_decoders.h"
#include "mail/mime/inline_file_name.h"
#include "mail/mime/output_filter_chain.h"
#include "platform/sjis.h"

// The decoder of one block in front of the bytes it decodes to; the bytes
// outlive the chain that writes them.
struct CInlineAttachmentFilter::Block {
  CByteBuffer bytes;
  COutputFilterChain chain;
  CBinHexDecodeFilter* binhex = nullptr;      // the head of a BinHex block
  CInlineUudecodeFilter* uudecode = nullptr;  // the head of a uuencoded one
};

CInlineAttachmentFilter::CInlineAttachmentFilter(COutputFilter* next, COutputFilter* linkReceiver,
                                                 const CFolderLocation& location)
    : COutputFilter(next), m_linkReceiver(linkReceiver), m_location(location) {}

CInlineAttachmentFilter::~CInlineAttachmentFilter() = default;

bool CInlineAttachmentFilter::Finish() {
  FinishFile();
  return true;
}

COutputFilter* CInlineAttachmentFilter::WriteText(const char* text) {
  if (!text) text = "";
  if (m_kind == kNone) {
    if (CBinHexDecoder::IsStartLine(text, strlen(text))) {
      Begin(kBinHex, text);
    } else if (CInlineUudecodeFilter::ParseBeginLine(text, nullptr)) {
      Begin(kUuencode, text);
    } else {
      COutputFilter::WriteText(text);
    }
    return this;
  }
  m_held.emplace_back(text);
  if (!*text) return this;
  m_block->chain.Head()->WriteText(text);
  const bool last = EndsBlock(text);
  ++m_lineCount;
  if (last) FinishFile();
  return this;
}

void CInlineAttachmentFilter::Begin(Kind kind, const char* line) {
  m_kind = kind;
  m_block = std::make_unique<Block>();
  COutputFilterChain& chain = m_block->chain;
  chain.Add<CByteBufferFilter>(m_block->bytes);
  if (kind == kBinHex) {
    m_block->binhex = &chain.Add<CBinHexDecodeFilter>(chain.Head());
  } else {
    m_block->uudecode = &chain.Add<CInlineUudecodeFilter>(chain.Head());
  }
  chain.Head()->WriteText(line);
  m_held.assign(1, line);
  m_lineCount = 0;
}

// The first data line of a BinHex block never ends it, even with its closing ':'.
bool CInlineAttachmentFilter::EndsBlock(const char* line) const {
  if (m_kind == kBinHex) return m_lineCount != 0 && strchr(line, ':') != nullptr;
  return strlen(line) >= 3 && sjis::CompareNoCase(line, 3, "end", 3) == 0;
}

// A BinHex file whose data fork is empty still decodes (to an empty file).
bool CInlineAttachmentFilter::HasDecoded() const {
  if (m_block->bytes.GetLength() > 0) return true;
  return m_kind == kBinHex && m_block->binhex->IsDone();
}

CString CInlineAttachmentFilter::FileName() const {
  if (m_kind == kBinHex) {
    return MakeBinHexFileName(m_block->binhex->GetName(), m_block->binhex->GetType());
  }
  return MakeUuencodeFileName(m_block->uudecode->GetName());
}

void CInlineAttachmentFilter::FinishFile() {
  if (m_kind == kNone) return;
  // Bytes in memory cannot fail to be written.
  m_block->chain.Finish();
  if (HasDecoded()) {
    SaveAndLink();
  } else {
    ShowHeldLines();
  }
  m_block.reset();
  m_held.clear();
  m_kind = kNone;
}

// Without a cache folder of its own the part would write into the shared
// cache root, so the name is shown without a file.
void CInlineAttachmentFilter::SaveAndLink() {
  const CString name = FileName();
  std::string link;
  if (m_location.GetPath().IsEmpty()) {
    CHtmlEscapeFilter::Escape(name.c_str(), link);
  } else {
    CString folderName;
    folderName.Format("_%d", m_fileNumber++);
    const CFolderLocation folder = CFolderLocation::Join(m_location, folderName);
    const CFolderLocation file = CFolderLocation::Join(folder, name);
    if (MakeCacheFolder(folder.GetPath())) {
      WriteNewCacheFile(file.GetPath(), m_block->bytes.GetData(),
                        size_t(m_block->bytes.GetLength()));
    }
    link = MakeFileLink(file.GetUrl(), name);
  }
  m_linkReceiver->WriteText(link.c_str());
}

void CInlineAttachmentFilter::ShowHeldLines() {
  std::vector<std::string> lines;
  lines.swap(m_held);
  for (const std::string& line : lines) COutputFilter::WriteText(line.c_str());
}
