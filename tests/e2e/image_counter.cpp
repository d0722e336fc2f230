// Counts the images one X client sends to the X server (core PutImage, MIT-SHM
// PutImage and PresentPixmap requests), seen through the RECORD extension: unlike
// DAMAGE, it also sees drawing into a window that others cover, which the server
// clips away.
// Usage: dotclock-image-counter WINDOW   (WINDOW: any window of the client)
// Prints "recording" once it sees the client's requests, then a line for each image,
// "image MS" with the X server's time in milliseconds when it took the request,
// until it is ended: a test reads how many came while it waits for its conditions,
// and over what time of the server's, whatever the counter's own delays.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <utility>

namespace {

constexpr unsigned char Shm_Put_Image = 3;   // X_ShmPutImage
constexpr unsigned char Present_Pixmap = 1;  // X_PresentPixmap
int Shm_Opcode = -1, Present_Opcode = -1;

void On_Request(XPointer, XRecordInterceptData* data) {
    if (data->category == XRecordStartOfData) {
        std::puts("recording");
        std::fflush(stdout);
    } else if (data->category == XRecordFromClient && data->data_len > 0) {
        const unsigned char major = data->data[0], minor = data->data[1];
        if (major == X_PutImage || (major == Shm_Opcode && minor == Shm_Put_Image) ||
            (major == Present_Opcode && minor == Present_Pixmap)) {
            std::printf("image %lu\n", static_cast<unsigned long>(data->server_time));
            std::fflush(stdout);
        }
    }
    XRecordFreeData(data);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dotclock-image-counter WINDOW\n");
        return 2;
    }
    // RECORD wants one connection for control and another for the recorded data.
    Display* control = XOpenDisplay(nullptr);
    Display* data = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (!control || !data || !XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "dotclock-image-counter: no display with the RECORD extension\n");
        return 1;
    }
    int event_base = 0, error_base = 0;
    if (!XQueryExtension(control, "MIT-SHM", &Shm_Opcode, &event_base, &error_base)) Shm_Opcode = -1;
    if (!XQueryExtension(control, "Present", &Present_Opcode, &event_base, &error_base)) Present_Opcode = -1;
    XRecordClientSpec client = std::strtoul(argv[1], nullptr, 0);  // a resource names its client
    // One range a request kind: the core one, and each extension's with its minor number.
    XRecordRange* ranges[] = {XRecordAllocRange(), XRecordAllocRange(), XRecordAllocRange()};
    int count = 1;
    ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_PutImage;
    for (const auto& [opcode, minor] : {std::pair{Shm_Opcode, Shm_Put_Image}, {Present_Opcode, Present_Pixmap}}) {
        if (opcode < 0) continue;
        XRecordRange* range = ranges[count++];
        range->ext_requests.ext_major.first = range->ext_requests.ext_major.last = static_cast<unsigned char>(opcode);
        range->ext_requests.ext_minor.first = range->ext_requests.ext_minor.last = minor;
    }
    const XRecordContext context = XRecordCreateContext(control, 0, &client, 1, ranges, count);
    XSync(control, False);
    if (!context || !XRecordEnableContextAsync(data, context, On_Request, nullptr)) {
        std::fprintf(stderr, "dotclock-image-counter: cannot record client of window %s\n", argv[1]);
        return 1;
    }
    pollfd connection{ConnectionNumber(data), POLLIN, 0};
    for (;;) {
        XRecordProcessReplies(data);
        poll(&connection, 1, 5);
    }
}
