/*
 * Finds elements in an XML DOM tree by name and reads their values as text. ChildElements walks a
 * node's children once and keeps the first match for each wanted name, so that later lookups by
 * place need no further walk; it can also collect each match of one more name. FirstChildOfNamed
 * searches a whole document instead. Both compare names through Met, and values come from
 * ElementValue.
 */
#include "feeds/reading/ChildElements.h"
#include "feeds/reading/NodeValueText.h"
#include "kit/Bstr.h"
#include "kit/Variant.h"
#include "platform/WideText.h"

namespace {

// One child element as the walk meets it: its name as written, and its
// namespace once a name with a namespace asks for it.
class Met {
public:
    // Holds the node and the name without owning them: the caller's pointer and the string behind
    // the view must outlive this object.
    Met(IXMLDOMNode* node, std::u16string_view written) : node_(node), written_(written) {
        const size_t colon = written.find(u':');
        local_ = colon == std::u16string_view::npos ? written : written.substr(colon + 1);
    }

    // A name without a namespace must equal the whole written name, prefix included; one with a
    // namespace matches under any prefix by its local part and URI.
    bool Is(const ChildName& name) {
        if (name.space.empty()) return written_ == name.name;
        if (local_ != name.name) return false;
        if (!spaceRead_) {
            // Set before the call, so that a failed read is not repeated for the next name.
            spaceRead_ = true;
            node_->get_namespaceURI(space_.Put());
        }
        return AsUtf16(space_.View()) == name.space;
    }

private:
    IXMLDOMNode* node_;
    std::u16string_view written_, local_;
    Bstr space_;
    bool spaceRead_ = false;
};

}  // namespace

ChildElements::ChildElements(IXMLDOMNode* node, std::span<const ChildName> names, const ChildName* every)
    : first_(names.size()) {
    size_t missing = names.size();
    ComPtr<IXMLDOMNode> child;
    if (node->get_firstChild(child.Put()) != S_OK) return;
    // Stops early once each name has its child, but collecting for every needs the walk to reach
    // the last one.
    while (child && (missing > 0 || every)) {
        DOMNodeType type = NODE_INVALID;
        Bstr written;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT && child->get_nodeName(written.Put()) == S_OK) {
            Met met(child.Get(), AsUtf16(written.View()));
            // The loop goes on after a match, so a name listed twice gets the same child in both
            // places.
            for (size_t i = 0; i < names.size(); ++i)
                if (!first_[i] && met.Is(names[i])) {
                    first_[i] = child;
                    --missing;
                }
            if (every && met.Is(*every)) every_.push_back(child);
        }
        ComPtr<IXMLDOMNode> next;
        if (child->get_nextSibling(next.Put()) != S_OK) break;
        child = std::move(next);
    }
}

std::u16string ChildElements::Value(size_t i) const { return first_[i] ? ElementValue(first_[i].Get()) : std::u16string(); }

// The order of places decides, not that of the document; a child that is present but empty gives
// way to the next place.
std::u16string ChildElements::FirstValue(std::initializer_list<size_t> places) const {
    for (const size_t i : places)
        if (std::u16string value = Value(i); !value.empty()) return value;
    return {};
}

// Walks with its own stack rather than by recursion, so deep nesting does not use up the call
// stack.
ComPtr<IXMLDOMNode> FirstChildOfNamed(IXMLDOMNode* document, const ChildName& parent, const ChildName& child) {
    // Depth first, in document order: the nodes whose next siblings are still
    // to come, each with whether its parent is of the parent name.
    struct Open {
        ComPtr<IXMLDOMNode> node;
        bool underParent;
    };
    std::vector<Open> open;
    bool underParent = false;
    ComPtr<IXMLDOMNode> node;
    if (document->get_firstChild(node.Put()) != S_OK) return {};
    while (node) {
        DOMNodeType type = NODE_INVALID;
        Bstr written;
        if (SUCCEEDED(node->get_nodeType(&type)) && type == NODE_ELEMENT && node->get_nodeName(written.Put()) == S_OK) {
            Met met(node.Get(), AsUtf16(written.View()));
            if (underParent && met.Is(child)) return node;
            ComPtr<IXMLDOMNode> first;
            if (node->get_firstChild(first.Put()) == S_OK && first) {
                const bool isParent = met.Is(parent);
                // The saved flag belongs to this node's level. In a channel holding an image with
                // a title and then its own title, entering the image clears the flag, so the inner
                // title is passed over; climbing back restores it, and the second title is
                // returned.
                open.push_back({std::move(node), underParent});
                underParent = isParent;
                node = std::move(first);
                continue;
            }
        }
        ComPtr<IXMLDOMNode> next;
        // Climbs until some ancestor has a next sibling; an empty stack here means that the whole
        // document has been seen.
        while (node->get_nextSibling(next.Put()) != S_OK || !next) {
            if (open.empty()) return {};
            node = std::move(open.back().node);
            underParent = open.back().underParent;
            open.pop_back();
        }
        node = std::move(next);
    }
    return {};
}

std::u16string ElementValue(IXMLDOMNode* node) {
    Variant value;
    // A failed read looks the same to callers as an element without a value.
    if (FAILED(node->get_nodeTypedValue(value.Put()))) return {};
    return NodeValueText(value.Get());
}
