// A multipart/form-data body as a browser posts a compose form.
#pragma once
#include <string>
#include <utility>

class FormDataBuilder {
 public:
  explicit FormDataBuilder(std::string boundary = "----qnFormBoundary7MA4YWxkTrZu0gW")
      : m_boundary(std::move(boundary)) {}

  FormDataBuilder& Field(const std::string& name, const std::string& value);
  // A file input; without a file name the part has no filename parameter.
  FormDataBuilder& File(const std::string& fileName, const std::string& content);
  FormDataBuilder& FileWithoutName(const std::string& content);
  // A part with header lines of its own (each ending in CR LF).
  FormDataBuilder& Part(const std::string& headerLines, const std::string& content);

  // The body; unclosed, it ends after the last part's content.
  std::string Body(bool closed = true) const;
  std::string ContentType() const { return "multipart/form-data; boundary=" + m_boundary; }
  const std::string& Boundary() const { return m_boundary; }

 private:
  std::string m_boundary;
  std::string m_parts;
};
