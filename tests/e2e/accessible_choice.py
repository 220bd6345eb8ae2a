"""Exits 0 when the running ombrelis window's choice of strings, as a screen
reader finds it through AT-SPI, is closed, named by the item given and
labelled "Programme cible :"; else says what it found on standard error and
exits 1.
Usage: accessible_choice.py ITEM"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def combo_boxes(accessible):
    if accessible.get_role() == Atspi.Role.COMBO_BOX:
        yield accessible
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield from combo_boxes(child)


def labels(accessible):
    for relation in accessible.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for index in range(relation.get_n_targets()):
                yield relation.get_target(index).get_name()


def found(item):
    desktop = Atspi.get_desktop(0)
    applications = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    boxes = [box for app in applications if app is not None and app.get_name() == "ombrelis"
             for box in combo_boxes(app)]
    if len(boxes) != 1:
        return f"{len(boxes)} choice(s) of strings"
    box = boxes[0]
    name = box.get_name()
    expanded = box.get_state_set().contains(Atspi.StateType.EXPANDED)
    label = list(labels(box))
    if name != item or expanded or label != ["Programme cible :"]:
        return f"name {name!r}, expanded {expanded}, labelled by {label!r}"
    return None


problem = found(sys.argv[1])
if problem:
    print(problem, file=sys.stderr)
sys.exit(1 if problem else 0)
