#!/usr/bin/python
# procssdt.boot.boot_next: BootNext, the entry of the next boot only, or none.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
module: boot_next
short_description: BootNext, the entry the firmware boots next time only
description:
  - Sets or deletes BootNext through devpath boot next with --json on the managed machine; a
    number without its entry is refused. Check mode runs devpath with --dry-run.
options:
  number: {description: The entry's number, hexadecimal. Required for present., type: str}
  state: {description: Present (set) or absent (deleted)., type: str, choices: [present, absent], default: present}
  dir: {description: The efivarfs folder., type: path, default: /sys/firmware/efi/efivars}
  devpath: {description: The devpath program; the one on the PATH by default., type: path}
author: the procssdt authors
"""

EXAMPLES = r"""
- procssdt.boot.boot_next: {number: "0003"}
- procssdt.boot.boot_next: {state: absent}
"""

RETURN = r"""
number: {description: BootNext as left, or null., type: str, returned: always}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.procssdt.boot.plugins.module_utils.devpath import (
    COMMON_ARGUMENTS, Devpath, finish, number_text)


def main():
    # The options' table goes first, by position.
    module = AnsibleModule(
        dict(
            number=dict(type="str"),
            state=dict(type="str", choices=["present", "absent"], default="present"),
            **COMMON_ARGUMENTS),
        required_if=[("state", "present", ["number"])],
        supports_check_mode=True)
    params = module.params
    devpath = Devpath(module)
    listing = devpath.listing()
    current = (listing.get("bootNext") or {}).get("value")
    documents = []
    if params["state"] == "absent":
        if current is not None:
            documents.append(devpath.change(["boot", "next", "--delete"]))
        finish(module, listing, documents, number=None)
    try:
        wanted = int(params["number"], 16)
    except ValueError:
        module.fail_json(msg="number: %s: not a hexadecimal entry number" % params["number"])
    if wanted != current:
        documents.append(devpath.change(["boot", "next", number_text(wanted)]))
    finish(module, listing, documents, number=number_text(wanted))


if __name__ == "__main__":
    main()
