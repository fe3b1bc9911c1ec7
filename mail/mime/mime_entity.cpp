#include "mail/mime/mime_entity.h"

#include "platform/sjis.h"

CMimeEntity::CMimeEntity() : CMimeEntity(0) {}

CMimeEntity::CMimeEntity(int depth)
    : m_opened(false),
      m_contentTypeRead(false),
      m_contentTypeField(nullptr),
      m_sequenceNumber(0),
      m_priority(-1),
      m_size(0),
      m_readState(-1),
      m_multipart(false),
      m_depth(depth) {}

CMimeEntity::~CMimeEntity() = default;

CMimeEntity* CMimeEntity::NewPart() {
  if (m_depth >= kMaxDepth) return nullptr;
  m_parts.emplace_back(new CMimeEntity(m_depth + 1));
  m_parts.back()->m_borrowLines = m_borrowLines;
  return m_parts.back().get();
}

void CMimeEntity::SetMultipart(bool multipart, const CString& boundary) {
  m_multipart = multipart;
  m_boundary = boundary;
}

void CMimeEntity::ReadContentType() {
  m_contentTypeRead = true;
  m_contentTypeField = FindHeader("Content-Type");
  if (!m_contentTypeField || m_depth >= kMaxDepth) return;
  std::string boundary;
  if (m_contentTypeField->GetParameter("boundary", boundary) && !boundary.empty()) {
    m_boundary = "--" + boundary;
    m_multipart = true;
  }
}

// Boundary lines are compared ignoring ASCII case; blanks and TABs after them
// are transport padding (RFC 2046) and do not stop a match.
CMimeEntity::BoundaryKind CMimeEntity::MatchBoundary(const char* line, size_t length) const {
  const size_t boundaryLength = size_t(m_boundary.GetLength());
  if (length < boundaryLength || length < 2 || line[0] != '-' || line[1] != '-') {
    return kNoBoundary;
  }
  if (sjis::CompareNoCase(line, boundaryLength, m_boundary.c_str(), boundaryLength) != 0) {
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
  m_currentPart.reset(new CMimeEntity(m_depth + 1));
  m_currentPart->m_borrowLines = m_borrowLines;
  m_opened = true;
}

// A part ends at the next boundary of its parent: whatever it left open ends with it.
void CMimeEntity::ClosePart() {
  if (!m_currentPart) return;
  m_currentPart->FinishParse();
  m_parts.push_back(std::move(m_currentPart));
}

void CMimeEntity::FeedLine(const char* line, size_t length) {
  CMimeEntity* entity = this;
  for (;;) {
    if (entity->m_inHeader) {
      entity->AddLine(line, length);
      return;
    }
    if (!entity->m_contentTypeRead) entity->ReadContentType();
    if (!entity->m_multipart) {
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
    if (entity->m_currentPart) {
      entity = entity->m_currentPart.get();  // outer boundaries were tested first
      continue;
    }
    if (entity->m_opened) {
      entity->KeepLine(entity->m_epilogueLines, line, length);
    } else {
      entity->AddLine(line, length);  // the preamble
    }
    return;
  }
}

void CMimeEntity::FinishParse() {
  if (m_inHeader) EndHeader();
  if (!m_contentTypeRead) ReadContentType();
  ClosePart();
}
