/*
 * Builds the multipart body by hand around the raw prompt, after picking a boundary that the
 * prompt cannot contain.
 */
#include "ai/provider/stability/image_model/request.h"

#include "ai/provider/debug_form.h"

namespace ai::stability {

namespace {

bool contains_delimiter(std::string_view prompt, std::string_view boundary) {
  std::string delimiter = "--";
  delimiter.append(boundary);
  return prompt.find(delimiter) != std::string_view::npos;
}

}  // namespace

std::string Form::content_type() const { return "multipart/form-data; boundary=" + boundary; }

std::string form_boundary(std::string_view prompt) {
  std::string boundary = "boundary";
  // A prompt holding "--boundary-1" also holds "--boundary", so it ends up with "boundary-2". The
  // loop ends because a finite prompt cannot contain every numbered delimiter.
  for (unsigned n = 1; contains_delimiter(prompt, boundary); ++n) boundary = "boundary-" + std::to_string(n);
  return boundary;
}

Form stability_form(const Request& request) {
  Form form;
  form.boundary = form_boundary(request.prompt.view());
  std::string& b = form.body;
  // The fixed text comes to 59 bytes, so 64 spares a reallocation.
  b.reserve(request.prompt.view().size() + 2 * form.boundary.size() + 64);
  b.append("--").append(form.boundary).append("\r\n");
  b.append("Content-Disposition: form-data; name=\"prompt\"\r\n");
  b.append("\r\n");
  b.append(request.prompt.view());
  b.append("\r\n--").append(form.boundary).append("--");
  return form;
}

std::string request_debug_form(const Request& request) {
  return debug_form::record("Request", {{"prompt", debug_form::quoted(request.prompt.view())}});
}

}  // namespace ai::stability
