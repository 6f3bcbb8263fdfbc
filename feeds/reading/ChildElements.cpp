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
    Met(IXMLDOMNode* node, std::u16string_view written) : node_(node), written_(written) {
        const size_t colon = written.find(u':');
        local_ = colon == std::u16string_view::npos ? written : written.substr(colon + 1);
    }

    bool Is(const ChildName& name) {
        if (name.space.empty()) return written_ == name.name;
        if (local_ != name.name) return false;
        if (!spaceRead_) {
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
    while (child && (missing > 0 || every)) {
        DOMNodeType type = NODE_INVALID;
        Bstr written;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT && child->get_nodeName(written.Put()) == S_OK) {
            Met met(child.Get(), AsUtf16(written.View()));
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

std::u16string ChildElements::FirstValue(std::initializer_list<size_t> places) const {
    for (const size_t i : places)
        if (std::u16string value = Value(i); !value.empty()) return value;
    return {};
}

namespace {

// What a walk does after an element: go on or stop, look inside it or not,
// and the mark its children are visited with.
struct Step {
    bool stop = false;
    bool descend = true;
    bool mark = false;
};

// Every element below top, depth first in document order: visit(element,
// met, mark) with the mark its parent's visit gave (false below top).
template <class Visit>
void WalkElements(IXMLDOMNode* top, Visit&& visit) {
    // The nodes whose next siblings are still to come, each with its mark.
    struct Open {
        ComPtr<IXMLDOMNode> node;
        bool mark;
    };
    std::vector<Open> open;
    bool mark = false;
    ComPtr<IXMLDOMNode> node;
    if (top->get_firstChild(node.Put()) != S_OK) return;
    while (node) {
        DOMNodeType type = NODE_INVALID;
        Bstr written;
        if (SUCCEEDED(node->get_nodeType(&type)) && type == NODE_ELEMENT && node->get_nodeName(written.Put()) == S_OK) {
            Met met(node.Get(), AsUtf16(written.View()));
            const Step step = visit(node, met, mark);
            if (step.stop) return;
            ComPtr<IXMLDOMNode> first;
            if (step.descend && node->get_firstChild(first.Put()) == S_OK && first) {
                open.push_back({std::move(node), mark});
                mark = step.mark;
                node = std::move(first);
                continue;
            }
        }
        ComPtr<IXMLDOMNode> next;
        while (node->get_nextSibling(next.Put()) != S_OK || !next) {
            if (open.empty()) return;
            node = std::move(open.back().node);
            mark = open.back().mark;
            open.pop_back();
        }
        node = std::move(next);
    }
}

}  // namespace

ComPtr<IXMLDOMNode> FirstChildOfNamed(IXMLDOMNode* document, const ChildName& parent, const ChildName& child) {
    // The mark: the parent is of the parent name.
    ComPtr<IXMLDOMNode> found;
    WalkElements(document, [&](const ComPtr<IXMLDOMNode>& node, Met& met, bool underParent) {
        if (underParent && met.Is(child)) {
            found = node;
            return Step{true};
        }
        return Step{false, true, met.Is(parent)};
    });
    return found;
}

std::optional<std::vector<ComPtr<IXMLDOMNode>>> ElementsNamed(IXMLDOMNode* document, const ChildName& name,
                                                              size_t most) {
    std::vector<ComPtr<IXMLDOMNode>> found;
    if (most > 0)
        WalkElements(document, [&](const ComPtr<IXMLDOMNode>& node, Met& met, bool) {
            if (!met.Is(name)) return Step{};
            found.push_back(node);
            return Step{found.size() == most, false};
        });
    if (found.size() != most) return std::nullopt;
    return found;
}

std::u16string ElementValue(IXMLDOMNode* node) {
    Variant value;
    if (FAILED(node->get_nodeTypedValue(value.Put()))) return {};
    return NodeValueText(value.Get());
}
