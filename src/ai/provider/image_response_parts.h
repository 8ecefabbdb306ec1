#pragma once
// The content of an image reply, the same for every image vendor: each image's revised prompt (when
// the vendor gave one) as text, then the image itself.
#include <utility>
#include <vector>

#include "ai/api/content.h"

namespace ai {

// `image_part` makes the file part of one image (a remote address or inline bytes).
template <class Image, class ImagePart>
Content revised_prompt_and_image_parts(std::vector<Image>& images, ImagePart image_part) {
  std::vector<Part> parts;
  parts.reserve(images.size() * 2);
  for (Image& image : images) {
    if (image.revised_prompt) parts.push_back(Part::text(std::move(*image.revised_prompt)));
    parts.push_back(image_part(image));
  }
  return content_parts(std::move(parts));
}

}  // namespace ai
