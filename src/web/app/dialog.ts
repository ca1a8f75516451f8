// SPDX-License-Identifier: GPL-3.0-or-later
// A question in the page, as the desktop's message boxes ask it: a title, the
// text, and buttons. Esc answers `escape` (the button that changes nothing);
// `focused` is the button Enter presses.
export const ApplicationTitle = '云岫单片机仿真 V2.0版';

export function ask(title: string, text: string, buttons: string[], escape: string, focused = escape): Promise<string> {
    const dialog = document.createElement('dialog');
    dialog.className = 'question';
    const heading = document.createElement('h1');
    heading.textContent = title;
    const body = document.createElement('p');
    body.textContent = text.replace(/\r\n/g, '\n');
    const row = document.createElement('div');
    row.className = 'buttons';
    return new Promise((resolve) => {
        let answer = escape;
        for (const caption of buttons) {
            const b = document.createElement('button');
            b.type = 'button';
            b.textContent = caption;
            b.addEventListener('click', () => {
                answer = caption;
                dialog.close();
            });
            row.append(b);
            if (caption === focused) b.autofocus = true;
        }
        dialog.addEventListener('close', () => {
            dialog.remove();
            resolve(answer);
        });
        dialog.append(heading, body, row);
        document.body.append(dialog);
        dialog.showModal();
    });
}

// A message with one button, as the desktop's error and notice boxes.
export async function tell(text: string): Promise<void> {
    await ask(ApplicationTitle, text, ['确定'], '确定');
}

// A push button with its caption, doing `onClick` when pressed.
export function textButton(caption: string, onClick: () => void, title = ''): HTMLButtonElement {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = caption;
    if (title) b.title = title;
    b.addEventListener('click', onClick);
    return b;
}
