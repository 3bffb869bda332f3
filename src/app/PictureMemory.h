#pragma once

namespace quelmora::app {

// Every move through the product list reads and decodes a picture of up to several megabytes. By default the
// C library maps such buffers afresh each time and returns them to the system at once, so every move pays for
// touching new pages; keeping up to 32 MB blocks inside the heap lets the next picture reuse them.
void keepPictureBuffersForReuse();

} // namespace quelmora::app
