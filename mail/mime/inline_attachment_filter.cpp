#include "mail/mime/inline_attachment_filter.h"

#include <cstring>

#include "base/path_utils.h"
#include "mail/mime/byte_buffer_filter.h"
#include "mail/mime/cache_file_link.h"
#include "mail/mime/html_escape_filters.h"
#include "mail/mime/inline_decoders.h"
#include "mail/mime/inline_file_name.h"
#include "platform/sjis.h"

CInlineAttachmentFilter::CInlineAttachmentFilter(COutputFilter* next, COutputFilter* linkReceiver,
                                                 const CFolderLocation& location)
    : COutputFilter(next), linkReceiver_(linkReceiver), location_(location) {}

CInlineAttachmentFilter::~CInlineAttachmentFilter() {
  if (kind_ != kNone) FinishFile();
}

COutputFilter* CInlineAttachmentFilter::WriteText(const char* text) {
  if (!text) text = "";
  if (kind_ == kNone) {
    if (CBinHexDecoder::IsStartLine(text, strlen(text))) {
      Begin(kBinHex, text);
    } else if (CInlineUudecodeFilter::ParseBeginLine(text, nullptr)) {
      Begin(kUuencode, text);
    } else {
      COutputFilter::WriteText(text);
    }
    return this;
  }
  held_.emplace_back(text);
  if (!*text) return this;
  decoder_->WriteText(text);
  const bool last = EndsBlock(text);
  ++lineCount_;
  if (last) FinishFile();
  return this;
}

void CInlineAttachmentFilter::Begin(Kind kind, const char* line) {
  kind_ = kind;
  buffer_.reset(new CByteBuffer());
  sink_.reset(new CByteBufferFilter(*buffer_));
  if (kind == kBinHex) {
    decoder_.reset(new CInlineBinHexFilter(sink_.get()));
  } else {
    decoder_.reset(new CInlineUudecodeFilter(sink_.get()));
  }
  decoder_->WriteText(line);
  held_.assign(1, line);
  lineCount_ = 0;
}

// The first data line of a BinHex block never ends it, even with its closing ':'.
bool CInlineAttachmentFilter::EndsBlock(const char* line) const {
  if (kind_ == kBinHex) return lineCount_ != 0 && strchr(line, ':') != nullptr;
  return strlen(line) >= 3 && sjis::CompareNoCase(line, 3, "end", 3) == 0;
}

// A BinHex file whose data fork is empty still decodes (to an empty file).
bool CInlineAttachmentFilter::HasDecoded() const {
  if (buffer_->GetLength() > 0) return true;
  return kind_ == kBinHex && static_cast<CInlineBinHexFilter*>(decoder_.get())->IsDone();
}

CString CInlineAttachmentFilter::FileName() const {
  if (kind_ == kBinHex) {
    const auto* binhex = static_cast<CInlineBinHexFilter*>(decoder_.get());
    return MakeBinHexFileName(binhex->GetName(), binhex->GetType());
  }
  return MakeUuencodeFileName(static_cast<CInlineUudecodeFilter*>(decoder_.get())->GetName());
}

void CInlineAttachmentFilter::FinishFile() {
  if (kind_ == kNone) return;
  if (kind_ == kBinHex) static_cast<CInlineBinHexFilter*>(decoder_.get())->Finish();
  if (HasDecoded()) {
    SaveAndLink();
  } else {
    ShowHeldLines();
  }
  decoder_.reset();
  sink_.reset();
  buffer_.reset();
  held_.clear();
  kind_ = kNone;
}

// Without a cache folder of its own the part would write into the shared
// cache root, so the name is shown without a file.
void CInlineAttachmentFilter::SaveAndLink() {
  const CString name = FileName();
  std::string link;
  if (location_.GetPath().IsEmpty()) {
    CHtmlEscapeFilter::Escape(name.c_str(), link);
  } else {
    CString folderName;
    folderName.Format("_%d", fileNumber_++);
    const CFolderLocation folder = CFolderLocation::Join(location_, folderName);
    const CFolderLocation file = CFolderLocation::Join(folder, name);
    if (MakeCacheFolder(folder.GetPath())) {
      WriteNewCacheFile(file.GetPath(), buffer_->GetData(), size_t(buffer_->GetLength()));
    }
    link = MakeFileLink(file.GetUrl(), name);
  }
  linkReceiver_->WriteText(link.c_str());
}

void CInlineAttachmentFilter::ShowHeldLines() {
  std::vector<std::string> lines;
  lines.swap(held_);
  for (const std::string& line : lines) COutputFilter::WriteText(line.c_str());
}
