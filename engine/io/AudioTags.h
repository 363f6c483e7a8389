// AudioTags: what a recording says about itself that a user would miss if a conversion dropped it.
#pragma once

#include <string>

struct AudioTags {
    std::string title;
    std::string artist;
    std::string album;
    std::string date;
    std::string comment;

    bool empty() const { return title.empty() && artist.empty() && album.empty() && date.empty() && comment.empty(); }
};
