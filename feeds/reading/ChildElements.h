#pragma once
#include "kit/ComPtr.h"
#include <windows.h>
#include <msxml.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A child element's name as a reading's query names it. With a namespace
// (the query's prefix bound to it), the local name and the namespace must
// both match, whatever prefix the document wrote; without one (the queries
// of plain RSS), the name as written, prefix and all.
struct ChildName {
    std::u16string_view name;
    std::u16string_view space = {};
};

// One walk over a node's children in document order, which finds what a
// query per name would: the first child element of each name asked, and
// every child element of one more name when that is asked too. A walk costs
// a fraction of a query per name and gives the same nodes.
class ChildElements {
public:
    ChildElements(IXMLDOMNode* node, std::span<const ChildName> names, const ChildName* every = nullptr);

    // The first child element of names[i], or null.
    IXMLDOMNode* First(size_t i) const { return first_[i].Get(); }
    // That child's value as the reading takes it; empty without one.
    std::u16string Value(size_t i) const;
    // The first non-empty value among the names at these places.
    std::u16string FirstValue(std::initializer_list<size_t> places) const;
    // Every child element of the one more name, in document order.
    const std::vector<ComPtr<IXMLDOMNode>>& Every() const { return every_; }

private:
    std::vector<ComPtr<IXMLDOMNode>> first_;
    std::vector<ComPtr<IXMLDOMNode>> every_;
};

// The first element of the name child, in document order, whose parent is
// an element of the name parent, names matched as above: what the query
// "//parent/child" selects, found by a walk that stops there (at once in a
// feed that names its channel before its items). Null when there is none.
ComPtr<IXMLDOMNode> FirstChildOfNamed(IXMLDOMNode* document, const ChildName& parent, const ChildName& child);

// A node's value as a reading takes it: its typed value as text (NodeValueText).
std::u16string ElementValue(IXMLDOMNode* node);
