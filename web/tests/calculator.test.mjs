// The calculator on the page, driven by real mouse clicks and key presses in headless Chromium:
// the worked examples against nestry-cli, every rule of the check with its message and focus,
// New, Clear All, the key filters, the keyboard alone, and a table of requests.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  cliJson, click, control, engineCalculate, enter, fieldNames, open, results, screenshot, session,
  shown, type,
} from './harness.mjs';

const env = session();

// Presses Calculate and waits for the frame in which the page sets its message.
const calculate = async (page) => {
  await click(page, 'Calculate', 'button');
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
};

// What nestry-cli gives for the request: the result texts by name, for the results the page
// shows.
function cliResults(test, program, texts, names) {
  const answer = cliJson(test, program, texts);
  assert.equal(answer.accepted, true, `nestry-cli refuses ${JSON.stringify(texts)}: ${answer.message}`);
  return Object.fromEntries(names.map((name) => [name, answer[`${name}Text`]]));
}

test('the worked examples, typed key by key, give what nestry-cli gives', async () => {
  const eqs = { BCHI: '100', BDF: '50', BSBCHI: '80', NCHI: '130', NDF: '55', NSBCHI: '100' };
  const sb2010 = {
    BCHI: '13.993', BDF: '19', BSBCHI: '13.950', NCHI: '19.873', NDF: '20', NSBCHI: '21.091',
  };
  const cases = [
    { test: 'ML', texts: { BCHI: '100', BDF: '50', NCHI: '110', NDF: '52' },
      expected: { RCHI: '10.000', RDF: '2', RP: '.0067' } },
    { test: 'SB', program: 'EQS', texts: eqs,
      expected: { RCHI: '30.000', RDF: '5', BS: '1.25000', NS: '1.30000', RSBCHI: '16.667', RP: '.0052' } },
    { test: 'SB', program: 'Mplus', texts: eqs,
      expected: { RCHI: '30.000', RDF: '5', BS: '1.25000', NS: '1.30000', RSBCHI: '16.667', RP: '.0052' } },
    { test: 'SB', program: 'LISREL', texts: { ...eqs, NTWLSB: '105', NTWLSN: '138' },
      names: ['RCHI', 'RDF', 'BS', 'NS', 'RSBCHI', 'RP'] },
    { test: 'SB', program: 'EQS', texts: sb2010, warn: true,
      expected: { RCHI: '5.880', RDF: '1', BS: '1.00308', NS: '.94225', RSBCHI: '-27.533', RP: 'NaN' } },
    { test: 'SB2010', program: 'EQS', texts: { ...sb2010, M10CHI: '19.873', M10SBCHI: '20.828' },
      expected: { RCHI: '5.880', RDF: '1', BS: '1.00308', NS: '.94225', M10S: '.95415', RSBCHI: '8.210', RP: '.0042' } },
    { test: 'SB2010', program: 'LISREL',
      texts: { ...eqs, NTWLSB: '105', NTWLSN: '138', M10SBCHI: '83', M10NTWLS: '112' },
      names: ['RCHI', 'RDF', 'BS', 'NS', 'M10S', 'RSBCHI', 'RP'] },
  ];
  const page = await open(env.browser, env.server);
  for (const c of cases) {
    const what = `${c.test} ${c.program ?? ''}`;
    await click(page, 'Clear All', 'button');
    await enter(page, c.test, c.program, c.texts);
    await calculate(page);
    const names = c.names ?? Object.keys(c.expected);
    const got = await results(page);
    assert.deepEqual(Object.keys(got).sort(), [...names].sort(), `${what}: the results on view`);
    assert.deepEqual(got, cliResults(c.test, c.program, c.texts, names), what);
    if (c.expected) {
      assert.deepEqual(got, c.expected, what);
    }
    const state = await shown(page);
    assert.equal(state.warning, c.warn ? 'Warning: Negative chi-square difference' : null, what);
    assert.equal(state.newEnabled, true, what);
    assert.equal(state.message, '', what);
    if (c.test === 'SB' && c.program === 'EQS' && !c.warn) {
      await screenshot(page, 'worked-example');
    }
  }
  assert.deepEqual(page.errors, []);
});

// Each rule with its own message, line break and focus; the page shows what the engine says
// for the same request, too.
test('every rule of the check refuses with its message and moves the focus', async () => {
  const ml = { BCHI: '100', BDF: '50', NCHI: '110', NDF: '55' };
  const cases = [
    { rule: 1, texts: {}, message: 'Select either ML difference or SB difference test.', focus: 'Calculate' },
    { rule: 2, test: 'SB', texts: {}, message: 'Select the SEM program used to compute chi-square values.', focus: 'Calculate' },
    { rule: 3, test: 'ML', texts: {}, message: 'Please enter the ML chi-square value of the baseline model\n', focus: 'BCHI' },
    { rule: 4, test: 'ML', texts: { BCHI: '100' }, message: 'Please enter the degrees of freedom for the baseline model\n', focus: 'BDF' },
    { rule: 5, test: 'ML', texts: { BCHI: '100', BDF: '50' }, message: 'Please enter the ML chi-square value of the nested comparison model\n', focus: 'NCHI' },
    { rule: 6, test: 'ML', texts: { BCHI: '100', BDF: '50', NCHI: '110' }, message: 'Please enter the degrees of freedom for the nested comparison model\n', focus: 'NDF' },
    { rule: 7, test: 'ML', texts: { ...ml, NCHI: '99.5' }, message: 'Nested chi-square must be larger than ML chi-square.\n', focus: 'BCHI' },
    { rule: 7, test: 'SB', program: 'EQS', texts: { ...ml, NCHI: '99.5' }, message: 'Nested chi-square must be larger than ML chi-square.\n', focus: 'BCHI' },
    { rule: 8, test: 'ML', texts: { ...ml, NDF: '50' }, message: 'Nested degrees of freedom must be greater than ML degrees of freedom\n', focus: 'BDF' },
    { rule: 8, test: 'ML', texts: { ...ml, NDF: '49' }, message: 'Nested degrees of freedom must be greater than ML degrees of freedom\n', focus: 'BDF' },
    { rule: 9, test: 'SB', program: 'EQS', texts: ml, message: 'Please enter the SB chi-square value of the baseline model\n', focus: 'BSBCHI' },
    { rule: 10, test: 'SB', program: 'Mplus', texts: { ...ml, BSBCHI: '80' }, message: 'Please enter the SB chi-square value of the nested comparison model\n', focus: 'NSBCHI' },
    { rule: 11, test: 'SB', program: 'LISREL', texts: ml, message: 'Please enter the SB chi-square value of the baseline model', focus: 'BSBCHI' },
    { rule: 12, test: 'SB', program: 'LISREL', texts: { ...ml, BSBCHI: '80' }, message: 'Please enter the SB chi-square value of the nested comparison model', focus: 'NSBCHI' },
    { rule: 13, test: 'SB', program: 'LISREL', texts: { ...ml, BSBCHI: '80', NSBCHI: '100' }, message: 'Please enter the NTWLS chi-square value of the baseline model.', focus: 'NTWLSB' },
    { rule: 14, test: 'SB', program: 'LISREL', texts: { ...ml, BSBCHI: '80', NSBCHI: '100', NTWLSB: '105' }, message: 'Please enter the NTWLS chi-square value of the nested comparison model.', focus: 'NTWLSN' },
  ];
  const page = await open(env.browser, env.server);
  for (const c of cases) {
    const what = `rule ${c.rule} (${c.test ?? 'no test'} ${c.program ?? ''})`;
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await enter(page, c.test, c.program, c.texts);
    await calculate(page);
    const state = await shown(page);
    assert.equal(state.message, c.message, what);
    assert.equal(state.focused, fieldNames[c.focus] ?? c.focus, what);
    assert.equal(state.newEnabled, false, what);
    assert.deepEqual(Object.keys(await results(page)), [], `${what}: no results`);
    const engine = await engineCalculate(page, {
      test: c.test ?? '', program: c.program ?? '', texts: c.texts,
    });
    assert.equal(engine.message, c.message, `${what}: the engine's own message`);
    if (c.rule === 3) {
      await screenshot(page, 'refusal');
    }
  }
});

test('a pasted text reaches the engine as it stands, and the page shows what it answers', async () => {
  const page = await open(env.browser, env.server);
  const context = env.browser.defaultBrowserContext();
  await context.overridePermissions(env.server.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const paste = async (name, text) => {
    await page.evaluate((text) => navigator.clipboard.writeText(text), text);
    const input = await control(page, fieldNames[name], 'textbox');
    await input.click({ clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV', { commands: ['Paste'] });
    await page.keyboard.up('Control');
  };
  const base = { BCHI: '100', BDF: '50', NCHI: '110', NDF: '55', BSBCHI: '80', NSBCHI: '100' };
  const pasted = [
    ['BCHI', '1,980.5'], ['NCHI', 'abc'], ['BDF', '12.7'], ['NDF', ' 55'], ['BSBCHI', '1.2.3'],
    ['NSBCHI', '-5'], ['BCHI', '1e5'], ['NCHI', '  '], ['BDF', '007'],
  ];
  for (const [name, text] of pasted) {
    await click(page, 'Clear All', 'button');
    await enter(page, 'SB', 'EQS', base);
    await paste(name, text);
    const typed = await page.evaluate((id) => document.getElementById(id).value, `${name}fld`);
    assert.equal(typed, text, `the paste of ${JSON.stringify(text)} passes the key filter`);
    await calculate(page);
    const engine = await engineCalculate(page, {
      test: 'SB', program: 'EQS', texts: { ...base, [name]: text },
    });
    const state = await shown(page);
    const what = `${name} pasted as ${JSON.stringify(text)}`;
    assert.equal(state.message, engine.accepted ? '' : engine.message, what);
    if (engine.accepted) {
      const expected = Object.fromEntries(engine.results.map((result) => [result.name, result.text]));
      assert.deepEqual(await results(page), expected, what);
    } else {
      assert.equal(state.focused, fieldNames[engine.focus] ?? 'Calculate', what);
    }
  }

  // A paste longer than the field takes changes nothing and beeps, where the browser would
  // keep its first ten characters: 1.23456e+0, another number.
  await page.evaluate(() => {
    window.beeps = 0;
    document.addEventListener('nestry-beep', () => { window.beeps += 1; });
  });
  await click(page, 'Clear All', 'button');
  await enter(page, 'SB', 'EQS', base);
  for (const [name, text] of [['NCHI', '1.23456e+05'], ['BDF', '123456']]) {
    await paste(name, text);
    assert.equal(await page.evaluate((id) => document.getElementById(id).value, `${name}fld`), '',
      `the paste of ${text} is refused whole`);
  }
  assert.equal(await page.evaluate(() => window.beeps), 2);
  await paste('NCHI', '1.2345e+05');
  assert.equal(await page.evaluate(() => document.getElementById('NCHIfld').value), '1.2345e+05');
});

test('a refusal after a calculation leaves its results on view', async () => {
  const page = await open(env.browser, env.server);
  await enter(page, 'SB', 'EQS', { BCHI: '100', BDF: '50', BSBCHI: '80', NCHI: '130', NDF: '55', NSBCHI: '100' });
  await calculate(page);
  const before = await results(page);
  await type(page, fieldNames.NDF, '');
  await calculate(page);
  const state = await shown(page);
  assert.equal(state.message, 'Please enter the degrees of freedom for the nested comparison model\n');
  assert.equal(state.focused, 'Nested df');
  assert.equal(state.newEnabled, true);
  assert.deepEqual(await results(page), before);
  // Calculate twice on the same entries writes the same texts again.
  await type(page, fieldNames.NDF, '55');
  await calculate(page);
  await calculate(page);
  assert.deepEqual(await results(page), before);
});

test('New carries the nested model over, Clear All starts again', async () => {
  const page = await open(env.browser, env.server);
  const value = (name) => page.evaluate((id) => document.getElementById(id).value, `${name}fld`);
  const values = async (names) => Object.fromEntries(await Promise.all(names.map(async (n) => [n, await value(n)])));

  // LISREL with a negative scaled difference: the warning stays through New.
  await enter(page, 'SB', 'LISREL', {
    BCHI: '100', BDF: '50', BSBCHI: '50', NTWLSB: '100', NCHI: '101', NDF: '51', NSBCHI: '101', NTWLSN: '101',
  });
  await calculate(page);
  assert.equal((await shown(page)).warning, 'Warning: Negative chi-square difference');
  await click(page, 'New', 'button');
  let state = await shown(page);
  assert.deepEqual(await values(['BCHI', 'BDF', 'BSBCHI', 'NTWLSB', 'NCHI', 'NDF', 'NSBCHI', 'NTWLSN']), {
    BCHI: '101', BDF: '51', BSBCHI: '101', NTWLSB: '101', NCHI: '', NDF: '', NSBCHI: '', NTWLSN: '',
  });
  assert.deepEqual(await results(page), {});
  assert.deepEqual(await values(['RCHI', 'RDF', 'RP', 'RSBCHI', 'BS', 'NS']),
    { RCHI: '', RDF: '', RP: '', RSBCHI: '', BS: '', NS: '' });
  assert.equal(state.newEnabled, false);
  assert.equal(state.focused, 'Nested ML Chi-Square');
  assert.equal(state.warning, 'Warning: Negative chi-square difference');
  // A second press does nothing while New is disabled.
  await click(page, 'New', 'button');
  assert.equal(await value('BCHI'), '101');

  // ML moves only the ML values; the SB fields are left alone.
  await click(page, 'Clear All', 'button');
  await enter(page, 'ML', null, { BCHI: '100', BDF: '50', NCHI: '110', NDF: '52' });
  await page.evaluate(() => { document.getElementById('BSBCHIfld').value = 'kept'; });
  await calculate(page);
  await click(page, 'New', 'button');
  assert.deepEqual(await values(['BCHI', 'BDF', 'NCHI', 'NDF', 'BSBCHI']),
    { BCHI: '110', BDF: '52', NCHI: '', NDF: '', BSBCHI: 'kept' });

  // The 2010 test: M10 belongs to the pair just tested, and goes with it.
  await click(page, 'Clear All', 'button');
  await enter(page, 'SB2010', 'EQS', {
    BCHI: '13.993', BDF: '19', BSBCHI: '13.950', NCHI: '19.873', NDF: '20', NSBCHI: '21.091',
    M10CHI: '19.873', M10SBCHI: '20.828',
  });
  await calculate(page);
  await click(page, 'New', 'button');
  assert.deepEqual(await values(['BCHI', 'BSBCHI', 'M10CHI', 'M10SBCHI', 'M10S']),
    { BCHI: '19.873', BSBCHI: '21.091', M10CHI: '', M10SBCHI: '', M10S: '' });

  // Clear All: no choice, no rows, New disabled, the focus on the first choice.
  await click(page, 'Clear All', 'button');
  state = await shown(page);
  assert.deepEqual(Object.keys(state.fields), []);
  assert.equal(state.focused, 'ML Goodness-of-fit');
  assert.equal(state.newEnabled, false);
  assert.equal(state.warning, null);
  const checked = await page.$$eval('input[type=radio]', (radios) => radios.filter((r) => r.checked).length);
  assert.equal(checked, 0);
  assert.deepEqual(await values(['BCHI', 'BDF', 'NCHI', 'NDF', 'BSBCHI', 'NSBCHI', 'RCHI', 'RDF', 'RP']),
    { BCHI: '', BDF: '', NCHI: '', NDF: '', BSBCHI: '', NSBCHI: '', RCHI: '', RDF: '', RP: '' });
  // The baseline NTWLS text stays hidden, and LISREL shows it again.
  await enter(page, 'SB', 'LISREL', {});
  assert.equal((await shown(page)).fields['Baseline NTWLS Chi-Square'], '101');
});

test('the key filters take digits and the point where it belongs, and beep at the rest', async () => {
  const page = await open(env.browser, env.server);
  await page.evaluate(() => {
    window.beeps = 0;
    document.addEventListener('nestry-beep', () => { window.beeps += 1; });
  });
  await enter(page, 'SB', 'EQS', {});
  // A key, and what a chi-square field and a df field then hold; a key that leaves nothing
  // beeps, but for the editing keys.
  const keys = [
    ['7', '7', '7'], ['.', '.', ''], ['-', '', ''], ['e', '', ''], [',', '', ''], ['a', '', ''],
    ['Space', '', ''], ['Escape', '', ''], ['Delete', '', ''], ['Home', '', ''], ['End', '', ''],
    ['ArrowUp', '', ''], ['ArrowDown', '', ''], ['Backspace', '', ''], ['ArrowLeft', '', ''],
    ['ArrowRight', '', ''],
  ];
  const editing = ['Backspace', 'ArrowLeft', 'ArrowRight'];
  for (const [name, filter, holds] of [['BCHI', 'decimal', 1], ['BDF', 'whole', 2]]) {
    for (const key of keys) {
      const input = await control(page, fieldNames[name], 'textbox');
      await input.click({ clickCount: 3 });
      await page.keyboard.press('Backspace');
      const beeps = await page.evaluate(() => window.beeps);
      await page.keyboard.press(key[0]);
      const state = await page.evaluate((id) => ({ value: document.getElementById(id).value, beeps: window.beeps }), `${name}fld`);
      const beeped = key[holds] === '' && !editing.includes(key[0]) ? 1 : 0;
      assert.equal(state.value, key[holds], `${key[0]} in the ${filter} field`);
      assert.equal(state.beeps - beeps, beeped, `${key[0]} in the ${filter} field beeps`);
    }
  }
  // Editing keys edit; a second point is typed (Calculate judges the text); the lengths hold.
  await type(page, fieldNames.BCHI, '12.5.6');
  for (const key of ['ArrowLeft', 'ArrowLeft', 'Backspace', 'ArrowRight', '9']) {
    await page.keyboard.press(key);
  }
  assert.equal(await page.$eval('#BCHIfld', (input) => input.value), '12..96');
  await type(page, fieldNames.NCHI, '1234567890123');
  await type(page, fieldNames.NDF, '12345678');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('NCHIfld').value, document.getElementById('NDFfld').value]),
    ['1234567890', '12345']);
  // Tab passes and moves on: from the baseline SB field to the nested ML chi-square.
  await (await control(page, fieldNames.BSBCHI, 'textbox')).click();
  await page.keyboard.press('Tab');
  assert.equal((await shown(page)).focused, 'Nested ML Chi-Square');
  // The df difference takes no filter: it never beeps.
  await enter(page, null, null, { BCHI: '100', BDF: '50', NCHI: '130', NDF: '55', BSBCHI: '80', NSBCHI: '100' });
  await calculate(page);
  const beeps = await page.evaluate(() => window.beeps);
  await (await control(page, 'df Diff', 'textbox')).click();
  await page.keyboard.press('a');
  await (await control(page, 'ML Diff', 'textbox')).click();
  await page.keyboard.press('a');
  assert.equal(await page.evaluate(() => window.beeps) - beeps, 1);
  assert.equal((await results(page)).RCHI, '30.000');
});

test('the keyboard alone makes a scaled test, moves on with New and clears', async () => {
  const page = await open(env.browser, env.server);
  const focusVisible = () => page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return element.matches(':focus-visible') && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
  });
  const tab = async (times = 1) => {
    for (let i = 0; i < times; i++) {
      await page.keyboard.press('Tab');
      assert.ok(await focusVisible(), `the focus shows on ${(await shown(page)).focused}`);
    }
  };
  await tab();
  assert.equal((await shown(page)).focused, 'ML Goodness-of-fit');
  await page.keyboard.press('ArrowDown');  // selects the scaled test, as a radio group does
  await tab();
  assert.equal((await shown(page)).focused, 'EQS');
  await page.keyboard.press('Space');
  assert.equal((await shown(page)).focused, 'Baseline ML Chi-Square');
  for (const [text, next] of [['100', 'Baseline df'], ['50', 'Baseline SB Chi-Square'],
    ['80', 'Nested ML Chi-Square'], ['130', 'Nested df'], ['55', 'Nested SB Chi-Square']]) {
    await page.keyboard.type(text);
    await tab();
    assert.equal((await shown(page)).focused, next);
  }
  await page.keyboard.type('100');
  await page.keyboard.press('Enter');  // Enter in the form calculates
  await page.waitForFunction(() => document.getElementById('RSBCHIfld').value !== '');
  assert.equal((await results(page)).RSBCHI, '16.667');
  const spoken = await page.$eval('#announcement', (region) => region.textContent);
  assert.equal(spoken, 'SB Diff 16.667, df Diff 5, Probability .0052, ML Diff 30.000, '
    + 'Baseline ML Scale factor 1.25000, Nested ML Scale factor 1.30000');
  assert.equal(await page.$eval('#announcement', (region) => region.getAttribute('aria-live')), 'polite');
  // On through the results to the buttons; New by the keyboard.
  let focused = (await shown(page)).focused;
  while (focused !== 'New') {
    await tab();
    focused = (await shown(page)).focused;
  }
  await page.keyboard.press('Enter');
  assert.equal((await shown(page)).focused, 'Nested ML Chi-Square');
  assert.equal(await page.$eval('#BCHIfld', (input) => input.value), '130');
  // Clear All with the space bar: the focus goes back to the first choice.
  while ((await shown(page)).focused !== 'Clear All') {
    await tab();
  }
  await page.keyboard.press('Space');
  assert.equal((await shown(page)).focused, 'ML Goodness-of-fit');
  assert.deepEqual(Object.keys((await shown(page)).fields), []);
  // Info opens by the keyboard and Escape closes it, the focus back on Info.
  while ((await shown(page)).focused !== 'Info') {
    await tab();
  }
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#helpWnd', (dialog) => dialog.open), true);
  const help = await page.$eval('#EditField1', (area) => area.textContent);
  assert.match(help, /^Chi-Square Difference Test for Nested Models/);
  assert.match(help, /Nestry 2\.0, copyright/);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#helpWnd', (dialog) => dialog.open), false);
  assert.equal((await shown(page)).focused, 'Info');
});
