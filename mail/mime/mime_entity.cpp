#include "mail/mime/mime_entity.h"

#include "platform/sjis.h"

CMimeEntity::CMimeEntity() : CMimeEntity(0) {}

CMimeEntity::CMimeEntity(int depth)
    : opened_(false),
      contentTypeRead_(false),
      contentTypeField_(nullptr),
      sequenceNumber_(0),
      priority_(-1),
      size_(0),
      readState_(-1),
      multipart_(false),
      depth_(depth) {}

CMimeEntity::~CMimeEntity() = default;

CMimeEntity* CMimeEntity::NewPart() {
  if (depth_ >= kMaxDepth) return nullptr;
  parts_.emplace_back(new CMimeEntity(depth_ + 1));
  parts_.back()->borrowLines_ = borrowLines_;
  return parts_.back().get();
}

void CMimeEntity::SetMultipart(bool multipart, const CString& boundary) {
  multipart_ = multipart;
  boundary_ = boundary;
}

void CMimeEntity::ReadContentType() {
  contentTypeRead_ = true;
  contentTypeField_ = FindHeader("Content-Type");
  if (!contentTypeField_ || depth_ >= kMaxDepth) return;
  std::string boundary;
  if (contentTypeField_->GetParameter("boundary", boundary) && !boundary.empty()) {
    boundary_ = "--" + boundary;
    multipart_ = true;
  }
}

// Boundary lines are compared ignoring ASCII case; blanks and TABs after them
// are transport padding (RFC 2046) and do not stop a match.
CMimeEntity::BoundaryKind CMimeEntity::MatchBoundary(const char* line, size_t length) const {
  const size_t boundaryLength = size_t(boundary_.GetLength());
  if (length < boundaryLength || length < 2 || line[0] != '-' || line[1] != '-') {
    return kNoBoundary;
  }
  if (sjis::CompareNoCase(line, boundaryLength, boundary_.c_str(), boundaryLength) != 0) {
    return kNoBoundary;
  }
  size_t end = length;
  while (end > boundaryLength && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  if (end == boundaryLength) return kOpeningBoundary;
  if (end == boundaryLength + 2 && line[boundaryLength] == '-' && line[boundaryLength + 1] == '-') {
    return kClosingBoundary;
  }
  return kNoBoundary;
}

void CMimeEntity::OpenPart() {
  ClosePart();
  currentPart_.reset(new CMimeEntity(depth_ + 1));
  currentPart_->borrowLines_ = borrowLines_;
  opened_ = true;
}

// A part ends at the next boundary of its parent: whatever it left open ends with it.
void CMimeEntity::ClosePart() {
  if (!currentPart_) return;
  currentPart_->FinishParse();
  parts_.push_back(std::move(currentPart_));
}

void CMimeEntity::FeedLine(const char* line, size_t length) {
  CMimeEntity* entity = this;
  for (;;) {
    if (entity->inHeader_) {
      entity->AddLine(line, length);
      return;
    }
    if (!entity->contentTypeRead_) entity->ReadContentType();
    if (!entity->multipart_) {
      entity->AddLine(line, length);
      return;
    }
    switch (entity->MatchBoundary(line, length)) {
      case kOpeningBoundary:
        entity->OpenPart();
        return;
      case kClosingBoundary:
        entity->ClosePart();
        return;
      case kNoBoundary:
        break;
    }
    if (entity->currentPart_) {
      entity = entity->currentPart_.get();  // outer boundaries were tested first
      continue;
    }
    if (entity->opened_) {
      entity->KeepLine(entity->epilogueLines_, line, length);
    } else {
      entity->AddLine(line, length);  // the preamble
    }
    return;
  }
}

void CMimeEntity::FinishParse() {
  if (inHeader_) EndHeader();
  if (!contentTypeRead_) ReadContentType();
  ClosePart();
}
