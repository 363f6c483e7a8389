// HeaderRefresher: keeps the header sizes of a WAVE file that another thread is writing current on
// disk, so that a recording cut short by a killed process or a power loss opens with what it holds.
#pragma once

class HeaderRefresher {
public:
    HeaderRefresher() = default;
    ~HeaderRefresher();
    HeaderRefresher(const HeaderRefresher&) = delete;
    HeaderRefresher& operator=(const HeaderRefresher&) = delete;

    // Follows the 16-bit mono file open for writing on fd; the descriptor is duplicated, so the
    // writer closes its own whenever it likes.
    bool attach(int fd, int sampleRate);
    bool attached() const { return fd_ >= 0; }
    // Rewrites the header with the sizes of the samples that have reached the file. It writes
    // through its own descriptor at offset 0 only, so the writer's position never moves.
    bool refresh();
    // A last refresh (the writer has closed the file by now, so its final header stands), then
    // lets the file go.
    void detach();

private:
    int fd_ = -1;
    int sampleRate_ = 0;
};
