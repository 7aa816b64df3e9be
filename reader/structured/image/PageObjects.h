// The pictures of the page shown, in the order they were drawn: the first eight, each with its
// `object` node, its rectangle on the upright page and whether it was magnified; what a look-up
// by position on the page searches. Set by every drawing of a page. UI thread.
#pragma once

#include <cstddef>
#include <vector>

struct DocNode;

struct PageObjectRecord {
    const DocNode* node = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool magnified = false;
};

constexpr std::size_t kPageObjectLimit = 8;

const std::vector<PageObjectRecord>& pageObjects();
// The page drawn is the page shown: its pictures, of which the first kPageObjectLimit are kept.
void showPageObjects(const std::vector<PageObjectRecord>& pictures);
